// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/listimport.h"

#include <QRegularExpression>

namespace {

using Kind = CellTable::Cell::Kind;

const CellTable::Cell *cellAt(const CellTable::Row &row, int column)
{
    return column >= 0 && std::size_t(column) < row.size() ? &row[std::size_t(column)] : nullptr;
}

QString textAt(const CellTable::Row &row, int column)
{
    const CellTable::Cell *cell = cellAt(row, column);
    return cell ? ListImport::oneLine(cell->text) : QString();
}

// Why a cell cannot be a name, or nothing when it can: a list whose names
// are numbers, dates or formulas is a list of the wrong column, or one
// whose names a spreadsheet would show otherwise than they are kept.
QString refusalOf(const CellTable::Cell &cell)
{
    if (cell.merged)
        return QStringLiteral("是合并的单元格");
    switch (cell.kind) {
    case Kind::Text:
        return QString();
    case Kind::Number:
        return QStringLiteral("是数字（%1）").arg(cell.text);
    case Kind::Date:
        return QStringLiteral("是日期（%1）").arg(cell.text);
    case Kind::Formula:
        return QStringLiteral("是公式");
    case Kind::Other:
        break;
    }
    return QStringLiteral("不是文字（%1）").arg(cell.text);
}

// A column's letters as a spreadsheet names it: 0 -> A, 26 -> AA.
QString letters(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(QLatin1Char(char('A' + (n - 1) % 26))));
    return name;
}

} // namespace

QString ListImport::oneLine(const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\r\n]+\\s*"));
    QString line = text;
    line.replace(lineBreaks, QStringLiteral(" "));
    // What mingdan.csv cannot keep as it is, so that a restart finds the
    // name taken (and the record the winner shown): half of a surrogate
    // pair (a UTF-16 file or a clipboard can hold one) has no UTF-8 form and
    // becomes the replacement character UTF-8 writes for it; a control
    // character (pasted text can hold one, and shows as nothing) would make
    // the list's file read as no text at all, and goes.
    QString kept;
    kept.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += line.at(++i);
        } else if (c.isSurrogate()) {
            kept += QChar(QChar::ReplacementCharacter);
        } else if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) {
            kept += c;
        }
    }
    return kept.trimmed();
}

ListImport::Outcome ListImport::take(const CellTable &table, const Choice &choice)
{
    Outcome outcome;
    if (choice.nameColumn < 0 || choice.nameColumn == choice.detailColumn) {
        outcome.error = QStringLiteral("请选择姓名所在的列（与第二列不同）。");
        return outcome;
    }
    const std::size_t first = choice.headerRow ? 1 : 0;
    const bool hasDetail = choice.detailColumn >= 0;
    QString header;
    if (hasDetail && choice.headerRow && !table.rows.empty())
        header = textAt(table.rows.front(), choice.detailColumn);
    std::vector<Participant> people;
    people.reserve(table.rows.size());
    for (std::size_t r = first; r < table.rows.size(); ++r) {
        const CellTable::Row &row = table.rows[r];
        const CellTable::Cell *nameCell = cellAt(row, choice.nameColumn);
        const QString name = textAt(row, choice.nameColumn);
        if (nameCell && (!name.isEmpty() || nameCell->merged)) {
            const QString why = refusalOf(*nameCell);
            if (!why.isEmpty()) {
                outcome.error = QStringLiteral("第 %1 行的姓名%2：请检查选的列，或在表格中把姓名改为文字。").arg(r + 1).arg(why);
                return outcome;
            }
        }
        if (name.isEmpty()) {
            bool anything = false;
            for (const CellTable::Cell &cell : row)
                anything = anything || !oneLine(cell.text).isEmpty();
            ++(anything ? outcome.nameless : outcome.blankRows);
            continue;
        }
        people.push_back({name, hasDetail ? textAt(row, choice.detailColumn) : QString()});
    }
    if (people.empty()) {
        outcome.error = QStringLiteral("所选的列中没有姓名。");
        return outcome;
    }
    outcome.list = ParticipantList(header, std::move(people));
    outcome.ok = true;
    return outcome;
}

QString ListImport::Outcome::summary() const
{
    if (!ok)
        return error;
    QString text = QStringLiteral("共 %1 人").arg(list.people().size());
    QStringList skipped;
    if (blankRows)
        skipped << QStringLiteral("空行 %1").arg(blankRows);
    if (nameless)
        skipped << QStringLiteral("没有姓名的行 %1").arg(nameless);
    if (!skipped.isEmpty())
        text += QStringLiteral("；跳过 %1 行（%2）").arg(blankRows + nameless).arg(skipped.join(QStringLiteral("，")));
    return text + QStringLiteral("。");
}

QString ListImport::columnName(const CellTable &table, int column, bool headerRow)
{
    QString name = table.sheetNames.isEmpty() ? QStringLiteral("第 %1 列").arg(column + 1)
                                              : QStringLiteral("%1 列").arg(letters(column));
    if (headerRow && !table.rows.empty()) {
        const QString header = textAt(table.rows.front(), column);
        if (!header.isEmpty())
            name += QStringLiteral("：") + header;
    }
    return name;
}
