// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/participant.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Where everything on the winner's card goes, for a window size: the card
// itself, 恭喜, the prize's picture, its name, the room kept for the
// winner's name, and the proof line at the foot. The name is set in type at
// least nameShare of the window's height, readable from the back of a hall:
// a long name goes on two lines, and on more only where the window is too
// narrow for two; it is never cut (a name longer than any prize's, a
// paragraph, goes smaller instead). The proof is small but legible, and goes
// on as many lines as it needs. All in the window's logical pixels.
//
// With a winner (as the screen shows them, masked where asked) the
// winner's name goes under 恭喜, as large as the prize's and as sure never
// to be cut, the detail beside it where the line has room, below it
// otherwise; the winner's room is then that block, above the picture.
class CardLayout
{
public:
    // The smallest name, as a share of the window's height.
    static constexpr double nameShare = 0.08;
    // The name's type at its largest, as a share of the window's height.
    static constexpr double largestNameShare = 0.13;
    // Both names at their largest where the card has a winner.
    static constexpr double sharedNameShare = 0.105;
    // The proof's type never goes below this, in pixels.
    static constexpr int smallestProofPixels = 6;

    // The detail's type, as a share of the window's height.
    static constexpr double detailShare = 0.045;

    CardLayout(QSize window, const QFont &family, const QString &name, const QStringList &proofPieces,
               const std::optional<Participant> &winner = std::nullopt);

    QRect card() const { return m_card; }
    QRect title() const { return m_title; }
    QFont titleFont() const { return m_titleFont; }
    // Square; empty where the window leaves no room for a picture.
    QRect picture() const { return m_picture; }
    QRect name() const { return m_name; }
    QFont nameFont() const { return m_nameFont; }
    // The name as it is set, one entry a line.
    const QStringList &nameLines() const { return m_nameLines; }
    // Kept free for the winner's name; with a winner, where it is set.
    QRect winner() const { return m_winner; }
    QFont winnerFont() const { return m_winnerFont; }
    const QStringList &winnerLines() const { return m_winnerLines; }
    QFont detailFont() const { return m_detailFont; }
    // The detail on the winner's last line after detailGap() (one line
    // then), or on lines of its own below.
    bool detailBeside() const { return m_detailBeside; }
    const QStringList &detailLines() const { return m_detailLines; }
    QRect proof() const { return m_proof; }
    QFont proofFont() const { return m_proofFont; }
    const QStringList &proofLines() const { return m_proofLines; }

    // text broken into lines no wider than width in font: between words of
    // Latin letters and digits, or after any other character; a word wider
    // than the line alone is broken too. As few lines as that takes, as
    // even as they can be.
    static QStringList breakLines(const QString &text, const QFont &font, int width);
    // The pieces (never broken) set on lines no wider than width, a
    // separator between two on one line.
    static QStringList joinPieces(const QStringList &pieces, const QFont &font, int width);
    static const QString &separator();
    // Between the winner's name and the detail beside it.
    static const QString &detailGap();

private:
    QRect m_card;
    QRect m_title;
    QFont m_titleFont;
    QRect m_picture;
    QRect m_name;
    QFont m_nameFont;
    QStringList m_nameLines;
    QRect m_winner;
    QFont m_winnerFont;
    QStringList m_winnerLines;
    QFont m_detailFont;
    bool m_detailBeside = false;
    QStringList m_detailLines;
    QRect m_proof;
    QFont m_proofFont;
    QStringList m_proofLines;
};
