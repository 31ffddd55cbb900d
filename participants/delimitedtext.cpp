// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/delimitedtext.h"

#include <QRegularExpression>

namespace {

const QChar quote(QLatin1Char('"'));

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

QString tooManyRows()
{
    return QStringLiteral("行数超过 %1 行，名单过大。").arg(CellTable::maxRows);
}

QString tooManyColumns(int row)
{
    return QStringLiteral("第 %1 行超过 %2 列。").arg(row).arg(CellTable::maxColumns);
}

// Cells split at the delimiter and rows at line ends, without quotes: what a
// plain list is when its quotes do not pair up.
std::optional<CellTable> plainSplit(const QString &text, QChar delimiter, QString *error)
{
    CellTable table;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const int count = lines.size() - (lines.last().isEmpty() ? 1 : 0);
    if (count > CellTable::maxRows) {
        if (error)
            *error = tooManyRows();
        return std::nullopt;
    }
    for (int i = 0; i < count; ++i) {
        const QStringList cells = lines.at(i).split(delimiter);
        if (cells.size() > CellTable::maxColumns) {
            if (error)
                *error = tooManyColumns(i + 1);
            return std::nullopt;
        }
        CellTable::Row row;
        row.reserve(cells.size());
        for (const QString &cell : cells)
            row.push_back({cell, CellTable::Cell::Kind::Text, false});
        table.rows.push_back(std::move(row));
    }
    return table;
}

// The cells of text; openQuote says whether a failure was a quoted cell
// that never ends.
std::optional<CellTable> split(const QString &text, QChar delimiter, QString *error, bool *openQuote)
{
    *openQuote = false;
    CellTable table;
    CellTable::Row row;
    QString cell;
    bool rowStarted = false;
    int line = 1;
    int quotedFrom = 0; // the line a quoted cell began on, for the message
    const int n = text.size();
    const auto endCell = [&] {
        row.push_back({cell, CellTable::Cell::Kind::Text, false});
        cell.clear();
    };
    const auto endRow = [&]() -> bool {
        endCell();
        if (row.size() > std::size_t(CellTable::maxColumns)) {
            if (error)
                *error = tooManyColumns(int(table.rows.size()) + 1);
            return false;
        }
        if (table.rows.size() == std::size_t(CellTable::maxRows)) {
            if (error)
                *error = tooManyRows();
            return false;
        }
        table.rows.push_back(std::move(row));
        row = CellTable::Row();
        rowStarted = false;
        return true;
    };
    for (int i = 0; i < n;) {
        rowStarted = true;
        if (text.at(i) == quote && cell.isEmpty()) {
            quotedFrom = line;
            ++i;
            for (;;) {
                if (i == n) {
                    *openQuote = true;
                    if (error)
                        *error = QStringLiteral("第 %1 行起的带引号的内容没有结束：文件可能不完整。").arg(quotedFrom);
                    return std::nullopt;
                }
                const QChar c = text.at(i++);
                if (c == quote) {
                    if (i < n && text.at(i) == quote) {
                        cell += quote;
                        ++i;
                        continue;
                    }
                    break;
                }
                if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i == n || text.at(i) != QLatin1Char('\n'))))
                    ++line;
                cell += c;
            }
            // Excel keeps what follows a closing quote up to the delimiter.
            while (i < n && text.at(i) != delimiter && !isLineEnd(text.at(i)))
                cell += text.at(i++);
            continue;
        }
        const QChar c = text.at(i++);
        if (c == delimiter) {
            endCell();
        } else if (isLineEnd(c)) {
            if (c == QLatin1Char('\r') && i < n && text.at(i) == QLatin1Char('\n'))
                ++i;
            ++line;
            if (!endRow())
                return std::nullopt;
        } else {
            cell += c;
        }
    }
    if (rowStarted && !endRow())
        return std::nullopt;
    return table;
}

} // namespace

std::optional<CellTable> DelimitedText::parse(const QString &text, QChar delimiter, QString *error)
{
    bool openQuote = false;
    return split(text, delimiter, error, &openQuote);
}

std::optional<CellTable> DelimitedText::parseTabbed(const QString &text, QString *error)
{
    bool openQuote = false;
    if (auto table = split(text, QLatin1Char('\t'), error, &openQuote))
        return table;
    // Only a quote left open falls back: a table past its bounds is as
    // large split plainly.
    if (openQuote)
        return plainSplit(text, QLatin1Char('\t'), error);
    return std::nullopt;
}
