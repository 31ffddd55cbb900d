// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/presenterkeys.h"
#include "show/showchoice.h"
#include "show/winnercard.h"

#include "participants/participant.h"

#include <QElapsedTimer>
#include <QObject>

#include <optional>

class PrizeDraw;
class PrizeFile;
class QAction;
class QWidget;

// The winner's moment: at a spin's stop the card with the prize drawn, and,
// where the draw is recorded, its line's proof once the line is on the disk
// (or 未写入记录 where the disk did not take it). Shown once any of the
// draw's rules is in use, or as the operator chose with 中奖展示 in the
// wheel's menu (kept in the prize file's [show]); with nothing set, never.
// Keys go to the card first while it shows (CardKeys); voiding the draw
// shown closes its card.
//
// The card names the winner where the spin's start gave one (drawn from the
// list), masked where asked, and offers 未到场 for them (the button, the
// blank key, twice: the first press asks again on the button for a few
// seconds): absentAsked(), and the card closes. A draw in the record
// without a winner gets a field for the winner's name: what was typed in it
// when the card closes, any way it closes, comes out as winnerNamed(), and
// the card shown again names them.
class CardShow : public QObject
{
    Q_OBJECT

public:
    CardShow(QWidget &window, PrizeDraw &draw, const PrizeFile &file);

    bool on() const;
    bool isShown() const { return m_card->isVisible(); }
    WinnerCard &card() { return *m_card; }

    // A spin began that stops on prize: its chance now, before it counts;
    // winner, where the draw gave one from the list, shown masked where asked.
    void spinStarting(int prize, const QString &name, const QString &picture,
                      const std::optional<Participant> &winner = std::nullopt, bool masked = false);
    // The spin stopped; recorded: its line is on its way to the record.
    void stopped(bool recorded);
    // A key of the window's: true where it was the card's.
    bool takesKey(PresenterKeys::Command command, bool spinning);
    void close();
    // What was typed on the card names the last draw now, once: true
    // where it did (its line is then on its way to the record).
    bool takeTypedName();

signals:
    // The host typed the winner's name on the card of the last draw.
    void winnerNamed(const QString &name);
    // The winner on the card is not here: the draw is to be taken back.
    void absentAsked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOn(bool on);
    void onWritten(bool ok, const QString &what, const QString &reason, bool kept);
    void onDrawChanged();
    void present(const WinnerCard::Content &content);
    void markAbsent();

    QWidget &m_window;
    PrizeDraw &m_draw;
    const PrizeFile &m_file;
    WinnerCard *m_card; // a child of the window
    QAction *m_entry;   // 中奖展示
    ShowChoice m_choice;
    WinnerCard::Content m_coming;     // of the spin running
    bool m_awaitingLine = false;
    std::optional<WinnerCard::Content> m_last; // what the back key shows again
    QElapsedTimer m_closedByClick;
};
