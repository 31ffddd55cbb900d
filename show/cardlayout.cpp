// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/cardlayout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Room left beside each measured line, against a device that sets the
// text a little wider than it measures here (another pixel ratio, hinting).
constexpr double widthSlack = 0.97;

QFont sized(const QFont &family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    return font;
}

// A line's height: some fonts' line spacing is less than their height, and
// the lines would overlap.
double lineHeight(const QFontMetricsF &metrics)
{
    return std::max(metrics.height(), metrics.lineSpacing()) + 1;
}

// How wide text sets: its advance, or its ink where a glyph reaches beyond.
double widthOf(const QFontMetricsF &metrics, const QString &text)
{
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
}

bool inWord(QChar c)
{
    return c.unicode() < 0x2E80 && !c.isSpace();
}

// Punctuation no line begins with in Chinese type: it stays with what it
// follows ("特等奖：" rather than a line that starts with "：").
bool closing(QChar c)
{
    static const QString marks = QStringLiteral("，。、：；！？）》」』】〉〕…～”’％");
    return marks.contains(c);
}

// The text in pieces no line breaks inside: words of Latin letters and
// digits, spaces, and every other character on its own (a surrogate pair
// as one), closing punctuation with the piece before it.
QStringList tokens(const QString &text)
{
    QStringList out;
    int i = 0;
    while (i < text.size()) {
        int end = i + 1;
        if (text.at(i).isHighSurrogate() && end < text.size() && text.at(end).isLowSurrogate())
            ++end;
        else if (inWord(text.at(i)))
            while (end < text.size() && inWord(text.at(end)))
                ++end;
        while (end < text.size() && closing(text.at(end)))
            ++end;
        out << text.mid(i, end - i);
        i = end;
    }
    return out;
}

QStringList characters(const QString &word)
{
    QStringList out;
    for (int i = 0; i < word.size(); ++i) {
        if (word.at(i).isHighSurrogate() && i + 1 < word.size() && word.at(i + 1).isLowSurrogate()) {
            out << word.mid(i, 2);
            ++i;
        } else {
            out << word.mid(i, 1);
        }
    }
    return out;
}

QStringList greedy(const QStringList &pieces, const QFontMetricsF &metrics, double width)
{
    QStringList lines;
    QString line;
    auto push = [&] {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
        line.clear();
    };
    for (const QString &piece : pieces) {
        if (widthOf(metrics, (line + piece).trimmed()) <= width) {
            line += piece;
            continue;
        }
        push();
        if (piece.trimmed().isEmpty())
            continue;
        if (widthOf(metrics, piece) <= width) {
            line = piece;
            continue;
        }
        // A word longer than the line: broken where it must be.
        for (const QString &c : characters(piece)) {
            if (!line.isEmpty() && widthOf(metrics, line + c) > width)
                push();
            line += c;
        }
    }
    push();
    return lines;
}

} // namespace

const QString &CardLayout::separator()
{
    static const QString text = QStringLiteral("  ·  ");
    return text;
}

QStringList CardLayout::breakLines(const QString &text, const QFont &font, int width)
{
    const QFontMetricsF metrics(font);
    const QStringList pieces = tokens(text.simplified());
    QStringList lines = greedy(pieces, metrics, width);
    if (lines.size() < 2)
        return lines;
    // Two lines break at a space where one serves ("获得" over the prize),
    // rather than inside a word for lines of evener length.
    if (lines.size() == 2) {
        const QString simple = text.simplified();
        QStringList best;
        double bestWidth = 0;
        for (int at = simple.indexOf(QLatin1Char(' ')); at > 0; at = simple.indexOf(QLatin1Char(' '), at + 1)) {
            const QStringList two { simple.left(at), simple.mid(at + 1) };
            const double wide = std::max(widthOf(metrics, two.at(0)), widthOf(metrics, two.at(1)));
            if (wide <= width && (best.isEmpty() || wide < bestWidth)) {
                best = two;
                bestWidth = wide;
            }
        }
        if (!best.isEmpty())
            return best;
    }
    // The narrowest width that needs no more lines: lines of even length
    // rather than a full one and a word left over.
    int low = 1;
    int high = width;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (greedy(pieces, metrics, mid).size() <= lines.size())
            high = mid;
        else
            low = mid + 1;
    }
    return greedy(pieces, metrics, high);
}

QStringList CardLayout::joinPieces(const QStringList &pieces, const QFont &font, int width)
{
    const QFontMetricsF metrics(font);
    QStringList lines;
    QString line;
    for (const QString &piece : pieces) {
        const QString longer = line.isEmpty() ? piece : line + separator() + piece;
        if (line.isEmpty() || widthOf(metrics, longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = piece;
        }
    }
    if (!line.isEmpty())
        lines << line;
    // A piece wider than the line alone (a tiny window) goes on in pieces.
    QStringList fitted;
    for (const QString &l : qAsConst(lines)) {
        if (widthOf(metrics, l) <= width)
            fitted << l;
        else
            fitted << greedy(characters(l), metrics, width);
    }
    return fitted;
}

const QString &CardLayout::detailGap()
{
    static const QString text = QStringLiteral("  ");
    return text;
}

CardLayout::CardLayout(QSize window, const QFont &family, const QString &name, const QStringList &proofPieces,
                       const std::optional<Participant> &winner)
{
    const int w = std::max(window.width(), 1);
    const int h = std::max(window.height(), 1);
    const int margin = std::max(2, int(std::lround(0.025 * std::min(w, h))));
    const int cardWidth = std::max(1, std::min(w - 2 * margin, int(std::lround(1.3 * h))));
    const int cardHeight = std::max(1, h - 2 * margin);
    m_card = QRect((w - cardWidth) / 2, (h - cardHeight) / 2, cardWidth, cardHeight);
    const int pad = std::max(2, int(std::lround(0.03 * std::min(cardWidth, cardHeight))));
    const int innerWidth = std::max(1, cardWidth - 2 * pad);
    const int measured = std::max(1, int(innerWidth * widthSlack));
    int gap = std::max(1, int(std::lround(0.015 * h)));

    m_titleFont = sized(family, int(std::lround(0.07 * h)), true);
    const int titleHeight = int(std::ceil(QFontMetricsF(m_titleFont).height()));

    // The largest name on at most two lines; failing that, the smallest
    // size allowed on as many lines as it takes.
    const int smallest = int(std::ceil(nameShare * h));
    const int largest = std::max(smallest, int(std::lround(largestNameShare * h)));
    // Two names on the card start smaller, so that the picture keeps its
    // room in a window taller than wide.
    const int sharedLargest = winner ? std::max(smallest, int(std::lround(sharedNameShare * h))) : largest;
    for (int size = sharedLargest;;) {
        m_nameFont = sized(family, size, true);
        m_nameLines = breakLines(name, m_nameFont, measured);
        if (m_nameLines.size() <= 2 || size <= smallest)
            break;
        // Large windows take bigger steps down: the size only needs to be
        // near the largest that fits.
        size = std::max(smallest, size - std::max(1, size / 40));
    }
    const auto heightOf = [this](const QFont &font) {
        return int(std::ceil(lineHeight(QFontMetricsF(font)) * std::max<int>(1, m_nameLines.size())));
    };
    int nameHeight = heightOf(m_nameFont);

    int winnerHeight = int(std::lround(0.07 * h));
    if (winner) {
        // The winner's name as the prize's: the largest on two lines, and
        // a name longer than half the card even so (a paragraph typed on
        // the card) smaller still, never cut.
        const QString detail = winner->detail.simplified();
        const int half = (cardHeight - 2 * pad - titleHeight) / 2;
        for (int size = sharedLargest;;) {
            m_winnerFont = sized(family, size, true);
            m_winnerLines = breakLines(winner->name, m_winnerFont, measured);
            m_detailFont = sized(family, std::min(size, int(std::lround(detailShare * h))), false);
            const QFontMetricsF names(m_winnerFont);
            const QFontMetricsF details(m_detailFont);
            m_detailLines.clear();
            m_detailBeside = !detail.isEmpty() && !m_winnerLines.isEmpty()
                && widthOf(names, m_winnerLines.last()) + widthOf(details, detailGap() + detail) <= measured;
            if (m_detailBeside)
                m_detailLines = QStringList { detail };
            else if (!detail.isEmpty())
                m_detailLines = breakLines(detail, m_detailFont, measured);
            const int below = m_detailBeside ? 0 : int(m_detailLines.size());
            winnerHeight = int(std::ceil(lineHeight(names) * std::max<int>(1, m_winnerLines.size())
                                         + lineHeight(details) * below));
            if (size <= smallestProofPixels || (winnerHeight <= half && (m_winnerLines.size() <= 2 || size <= smallest)))
                break;
            size = size > smallest ? std::max(smallest, size - std::max(1, size / 40))
                                   : std::max(smallestProofPixels, size * 9 / 10);
        }
    }
    const int winnerBlock = winner ? winnerHeight : 0;

    // A name longer than the card holds even so (a paragraph typed as a
    // name) goes smaller still rather than be cut; the proof keeps a share.
    const int nameRoom = cardHeight - 2 * pad - titleHeight - winnerBlock - int(std::lround(0.12 * h));
    for (int size = m_nameFont.pixelSize(); nameHeight > nameRoom && size > smallestProofPixels;) {
        size = std::max(smallestProofPixels, size * 9 / 10);
        m_nameFont = sized(family, size, true);
        m_nameLines = breakLines(name, m_nameFont, measured);
        nameHeight = heightOf(m_nameFont);
    }

    const int innerHeight = cardHeight - 2 * pad;

    // The proof as large as its share, smaller where the card is short of
    // room, never below the smallest legible.
    int proofHeight = 0;
    for (int pixels = std::max(smallestProofPixels, int(std::lround(0.026 * h)));; --pixels) {
        m_proofFont = sized(family, pixels, false);
        m_proofLines = joinPieces(proofPieces, m_proofFont, measured);
        proofHeight = int(std::ceil(lineHeight(QFontMetricsF(m_proofFont)) * m_proofLines.size()));
        const int rest = innerHeight - titleHeight - nameHeight - winnerHeight - proofHeight - 4 * gap;
        if (rest >= 0 || pixels <= smallestProofPixels)
            break;
    }
    int pictureSide = innerHeight - titleHeight - nameHeight - winnerHeight - proofHeight - 4 * gap;
    if (pictureSide < 0) {
        // No room for a picture: the gaps and the winner's room give way
        // before the name would.
        pictureSide = 0;
        const int over = titleHeight + nameHeight + winnerHeight + proofHeight + 4 * gap - innerHeight;
        const int fromGaps = std::min(over, 4 * gap);
        gap -= (fromGaps + 3) / 4;
        // A winner's name set there stays whole.
        if (!winner)
            winnerHeight = std::max(0, winnerHeight - (over - fromGaps));
    }
    pictureSide = std::min(pictureSide, innerWidth);

    // What is left over goes above and below the whole, so that it sits in
    // the card's middle.
    const int used = titleHeight + pictureSide + nameHeight + winnerHeight + proofHeight + 4 * std::max(gap, 0);
    int y = m_card.top() + pad + std::max(0, (innerHeight - used) / 2);
    const int left = m_card.left() + pad;
    m_title = QRect(left, y, innerWidth, titleHeight);
    y += titleHeight + gap;
    if (winner) {
        m_winner = QRect(left, y, innerWidth, winnerHeight);
        y += winnerHeight + gap;
    }
    m_picture = QRect(m_card.left() + (cardWidth - pictureSide) / 2, y, pictureSide, pictureSide);
    y += pictureSide + gap;
    m_name = QRect(left, y, innerWidth, nameHeight);
    y += nameHeight + gap;
    if (!winner) {
        m_winner = QRect(left, y, innerWidth, winnerHeight);
        y += winnerHeight + gap;
    }
    m_proof = QRect(left, y, innerWidth, proofHeight);
}
