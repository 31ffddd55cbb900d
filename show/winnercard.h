// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/picturecache.h"
#include "show/cardlayout.h"
#include "show/cardproof.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

// The winner's card, over the wheel in its window: 恭喜, the prize's picture
// and name large, the proof small at the foot, and confetti falling over it
// for a few seconds. A child of the wheel window, so that it shows where the
// wheel does; it paints every pixel of its square, so the window does not
// draw the wheel under it. A left click closes it. The picture comes from a
// cache of the card's own, decoded off the window's thread; the card is
// drawn once into an image and blitted from there.
//
// With a winner: 恭喜 NAME 获得 PRIZE, the detail beside the name, masked
// where asked; a winner drawn from the list gets a 未到场 button. A draw in
// the record without one (no list) gets a field in the winner's room where
// the host may type the name before the card closes; the field takes the
// keys only once it is clicked, so that the clicker's keys go on as ever.
class WinnerCard : public QWidget
{
    Q_OBJECT

public:
    struct Content
    {
        int prize = -1; // 0 to 7
        QString name;
        QString picture; // the picture file's path
        CardProof proof;
        std::optional<Participant> winner; // who won, where known
        bool listed = false; // the winner was drawn from the list (未到场 takes the draw back)
        bool masked = false; // 隐去部分姓名

        // The winner as the card shows them.
        std::optional<Participant> shownWinner() const;
        // The host may type the winner's name: a draw in the record, nobody named.
        bool namable() const { return !winner && proof.line == CardProof::Line::Written; }
        bool absentOffered() const { return winner && listed; }
    };

    // The key that says the winner is not here, as the button tells it:
    // the presenter clicker's blank button sends B or ".".
    static const QString &absentKeyText();
    // 未到场 takes a draw back for good: the first press of its button or
    // key only asks again, on the button, for this long (ms).
    static constexpr int absentConfirmMs = 5000;

    // How long the confetti falls, in ms, and the frames' interval.
    static constexpr int celebrationMs = 3500;
    static constexpr int confettiInterval = 33;

    explicit WinnerCard(QWidget &window);

    // Looks the prize's picture up ahead, for the card to come.
    void prepare(const Content &content);
    // Shows content over the whole window, the confetti from its start.
    void present(const Content &content);
    const Content &content() const { return m_content; }
    // What the host typed in the name field, simplified; empty where the
    // card has no field.
    QString typedName() const;
    bool celebrating() const { return m_celebration.isActive(); }
    // 未到场 was pressed once and waits for the second press that says it.
    bool absentAsking() const { return m_absentAsking.isActive(); }
    void askAbsent();

    // The card as the window shows it once the confetti is over, at its
    // place in a window of windowSize: the tests draw the card they expect.
    static void paintCard(QPainter &painter, const CardLayout &layout, const Content &content, const QImage &picture);
    static QFont family();
    static CardLayout layoutFor(QSize window, const Content &content);
    // Where the name field goes, in the window: the box is drawn with the
    // card (so that the card as the tests draw it has it), the field typed
    // in over it. Empty where the winner's room is too small for one.
    static QRect nameFieldRect(const CardLayout &layout);

signals:
    void closedByClick();
    // 未到场 clicked.
    void absentClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Flake
    {
        double x = 0;     // start, as a share of the card's width
        double delay = 0; // s before it falls
        double speed = 0; // card heights a second
        double sway = 0;  // phase
        double turn = 0;  // turns a second
        QRgb colour = 0;
    };

    static void drawPaper(QPainter &painter, const QRect &card);
    static void drawLines(QPainter &painter, const QRect &place, const QStringList &lines);
    static void drawWinner(QPainter &painter, const CardLayout &layout);
    static void drawNameField(QPainter &painter, const CardLayout &layout);
    void follow();
    void placeControls();
    QLineEdit &nameField();
    QPushButton &absentButton();
    void stopAskingAbsent();
    void onConfetti();
    void onPictureReady(const QString &path);
    QRegion confettiRegion() const;
    QRectF flakeRect(const Flake &flake, double seconds) const;
    int pictureSide(const CardLayout &layout) const;

    QWidget &m_window;
    Content m_content;
    std::optional<CardLayout> m_layout;
    QImage m_drawn; // the card without confetti, at the device's pixel ratio
    bool m_pictureIn = false;
    PictureCache m_pictures;
    std::vector<Flake> m_flakes;
    QTimer m_celebration;
    QElapsedTimer m_since;
    QRegion m_lastConfetti;
    QLineEdit *m_nameField = nullptr; // a child once needed: the winner's name typed, without a list
    QPushButton *m_absent = nullptr;  // a child once needed: 未到场
    QTimer m_absentAsking;            // running from 未到场's first press to its second
};
