// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/namemask.h"

#include <QChar>
#include <QVector>

#include <algorithm>

namespace {

constexpr uint star = '*';

bool isMark(uint c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// Code points, so that a character outside the basic plane (a rare
// surname) is one character, never half a surrogate pair and a star.
using Text = QVector<uint>;

// Stars over every run of phoneDigits digits or more, a space or a hyphen
// between its groups of three or more (138-1234-5678), a few digits left
// at each end: for eleven, three and four.
void maskNumbers(Text &text)
{
    int i = 0;
    while (i < text.size()) {
        if (!QChar::isDigit(text[i])) {
            ++i;
            continue;
        }
        // A country code (+86) is a number of its own; a date's short
        // groups (2024-01-05) join no number.
        const bool countryCode = i > 0 && text[i - 1] == '+';
        QVector<int> digits;
        int end = i;
        while (end < text.size() && QChar::isDigit(text[end]))
            digits << end++;
        while (!countryCode && end + 1 < text.size() && (text[end] == ' ' || text[end] == '-')) {
            int group = end + 1;
            while (group < text.size() && QChar::isDigit(text[group]))
                ++group;
            if (group - (end + 1) < 3)
                break;
            for (int k = end + 1; k < group; ++k)
                digits << k;
            end = group;
        }
        const int n = int(digits.size());
        if (n >= NameMask::phoneDigits) {
            const int stars = std::max(3, n - 7);
            const int head = (n - stars) / 2;
            for (int k = head; k < head + stars; ++k)
                text[digits[k]] = star;
        }
        i = end;
    }
}

// Each word (letters, with the marks that go on them) keeps its first and
// last letter; a word of two keeps its first.
void maskWords(Text &text)
{
    int i = 0;
    while (i < text.size()) {
        if (!QChar::isLetter(text[i])) {
            ++i;
            continue;
        }
        QVector<int> letters; // where each letter of the word starts
        int end = i;
        while (end < text.size() && (QChar::isLetter(text[end]) || (isMark(text[end]) && end > i))) {
            if (!isMark(text[end]))
                letters << end;
            ++end;
        }
        const int n = int(letters.size());
        const int last = n >= 3 ? n - 1 : n;
        Text out;
        for (int k = 0; k < n; ++k) {
            const int from = letters[k];
            const int to = k + 1 < n ? letters[k + 1] : end;
            if (k == 0 || k == last) {
                for (int c = from; c < to; ++c)
                    out << text[c];
            } else {
                out << star;
            }
        }
        text.remove(i, end - i);
        for (int k = 0; k < out.size(); ++k)
            text.insert(i + k, out[k]);
        i += int(out.size());
    }
}

Text toText(const QString &s)
{
    return s.toUcs4();
}

// By hand, as Qt 5 and Qt 6 take code points in types of their own.
QString fromText(const Text &text)
{
    QString out;
    out.reserve(int(text.size()));
    for (const uint c : text) {
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

} // namespace

QString NameMask::name(const QString &name)
{
    Text text = toText(name);
    maskNumbers(text);
    maskWords(text);
    return fromText(text);
}

QString NameMask::detail(const QString &detail)
{
    Text text = toText(detail);
    maskNumbers(text);
    return fromText(text);
}

Participant NameMask::participant(const Participant &person)
{
    return Participant { name(person.name), detail(person.detail) };
}
