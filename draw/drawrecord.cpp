// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawrecord.h"

#include "platform/fileprobe.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

// Turns draw entries into chained lines of CSV and back, and keeps a running state that follows
// the file without reading it again. Reading walks the lines once, tests check values against the
// line before until one fails, and parses just the current round. To append, bytesFor numbers the
// entry and makes its bytes from the state; once they are written, State::appended brings that
// state up to date with the same entry and check. Reading and writing must agree on header, line
// ends and chaining, or new lines would show as broken.
const QByteArray byteOrderMark("\xEF\xBB\xBF");
const QByteArray lineEnd("\r\n");
// The check value: the first 16 hex digits of a SHA-256.
constexpr int checkDigits = 16;

QByteArray header()
{
    return QStringLiteral("序号,时间,类型,奖项,奖品,剩余,作废序号,说明,校验").toUtf8();
}

// These words go into the file and are what reading compares against, so changing one makes the
// lines already written unreadable as entries.
QString kindText(DrawRecord::Kind kind)
{
    switch (kind) {
    case DrawRecord::Kind::Draw:
        return QStringLiteral("抽奖");
    case DrawRecord::Kind::Void:
        return QStringLiteral("作废");
    case DrawRecord::Kind::NewRound:
        break;
    }
    return QStringLiteral("新一轮");
}

std::optional<DrawRecord::Kind> kindOf(const QString &text)
{
    for (const DrawRecord::Kind kind : { DrawRecord::Kind::Draw, DrawRecord::Kind::Void, DrawRecord::Kind::NewRound })
        if (text == kindText(kind))
            return kind;
    return std::nullopt;
}

const QString withoutEnd = QStringLiteral("不限");
const QString timeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// "+08:00" for eight hours east of UTC.
QString offsetText(int seconds)
{
    // The sign is written apart, so the division works on the absolute value: -12600 seconds give
    // 210 minutes, hence "-03:30".
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}


// A field as a spreadsheet reads it: quoted where it holds a comma or a
// quote. A line end or another control character inside would split the
// line, and becomes a space.
QString csvField(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Undoes csvField: a comma splits only outside quotes, and a doubled quote inside them stands for
// one. The text "x ""y"", z" comes back as the single field x "y", z. An empty line gives one
// empty field, not none.
QStringList csvFields(const QString &line)
{
    QStringList fields { QString() };
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"') && quoted && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
            fields.last() += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// The line without its check value.
QByteArray contentOf(const DrawRecord::Entry &e)
{
    // A new round has no prize, but its fields are still written as empty ones, since entryOf
    // accepts exactly eight.
    const bool prize = e.kind != DrawRecord::Kind::NewRound;
    const QStringList fields {
        QString::number(e.number),
        csvField(e.time),
        kindText(e.kind),
        prize ? QString::number(e.prize + 1) : QString(),
        prize ? csvField(e.name) : QString(),
        prize ? (e.left ? QString::number(*e.left) : withoutEnd) : QString(),
        e.kind == DrawRecord::Kind::Void ? QString::number(e.voided) : QString(),
        csvField(e.reason),
    };
    return fields.join(QLatin1Char(',')).toUtf8();
}

std::optional<DrawRecord::Entry> entryOf(const QByteArray &content)
{
    const QStringList f = csvFields(QString::fromUtf8(content));
    if (f.size() != 8)
        return std::nullopt;
    DrawRecord::Entry e;
    bool ok = false;
    e.number = f[0].toInt(&ok);
    const std::optional<DrawRecord::Kind> kind = kindOf(f[2]);
    if (!ok || !kind)
        return std::nullopt;
    e.time = f[1];
    e.kind = *kind;
    if (e.kind != DrawRecord::Kind::NewRound) {
        // Written counted from 1, kept from 0: "8" becomes 7, while "0" or "9" is refused, so that
        // the prize can index the arrays.
        e.prize = f[3].toInt(&ok) - 1;
        if (!ok || e.prize < 0 || e.prize >= PrizeTable::prizeCount)
            return std::nullopt;
        e.name = f[4];
        if (f[5] != withoutEnd)
            e.left = f[5].toInt();
    }
    e.voided = f[6].toInt();
    e.reason = f[7];
    return e;
}

QByteArray checkOf(const QByteArray &previous, const QByteArray &content)
{
    // The previous value goes in first, so a changed check on one line also stops the next from
    // fitting. The newline keeps the two parts apart.
    return QCryptographicHash::hash(previous + '\n' + content, QCryptographicHash::Sha256).toHex().left(checkDigits);
}

} // namespace

// A void names the prize it gives back, so it takes one off that prize's count: three draws and
// one void make 2. A void whose draw was not read, as in a file read from its end, could otherwise
// push the count below zero.
int DrawRecord::State::drawn(int k) const
{
    int count = 0;
    for (const Entry &e : round) {
        if (e.prize == k && e.kind == Kind::Draw)
            ++count;
        else if (e.prize == k && e.kind == Kind::Void)
            --count;
    }
    return std::max(count, 0);
}

std::set<int> DrawRecord::State::voidedNumbers() const
{
    std::set<int> numbers;
    for (const Entry &e : round)
        if (e.kind == Kind::Void)
            numbers.insert(e.voided);
    return numbers;
}

std::optional<DrawRecord::Entry> DrawRecord::State::lastDraw() const
{
    // A void names its draw by number, so repeated voids walk back: with draws 5 and 6 and a void
    // of 6, the answer is 5.
    const std::set<int> voided = voidedNumbers();
    for (auto it = round.rbegin(); it != round.rend(); ++it)
        if (it->kind == Kind::Draw && !voided.count(it->number))
            return *it;
    return std::nullopt;
}

void DrawRecord::State::take(const Entry &entry)
{
    // The number runs on over a new round; just the entries are dropped.
    lastNumber = entry.number;
    if (entry.kind == Kind::NewRound)
        round.clear();
    else
        round.push_back(entry);
}

void DrawRecord::State::appended(const Entry &entry, const QByteArray &check, qint64 bytes)
{
    // Tested before size grows: an empty file gets the header along with its first entry.
    if (size == 0)
        ++lines; // the header
    exists = true;
    size += bytes;
    ++lines;
    halfLine = false;
    lastCheck = check;
    take(entry);
}

// Every line is checked against the one before; only this round's lines,
// after the last new round, are read as entries: a night's record of some
// 100 000 lines reads in a fraction of a second.
DrawRecord::State DrawRecord::read() const
{
    State s;
    const std::unique_ptr<QFile> file = FileProbe::openRegular(m_path);
    if (!file)
        return s;
    s.exists = true;
    s.size = file->size();
    s.tailOnly = s.size > maxReadBytes;
    if (s.tailOnly && !file->seek(s.size - maxReadBytes))
        return s;
    QByteArray bytes = file->read(maxReadBytes);
    // If there is no line end at all, indexOf gives -1 and nothing is removed.
    if (s.tailOnly)
        bytes.remove(0, bytes.indexOf('\n') + 1); // the rest of a line begun before
    const QByteArray newRound = kindText(Kind::NewRound).toUtf8();
    std::vector<QByteArray> round; // the contents of this round's lines
    bool first = true;
    for (int start = 0; start < bytes.size();) {
        const int end = bytes.indexOf('\n', start);
        int length = (end < 0 ? bytes.size() : end) - start;
        if (length > 0 && bytes.at(start + length - 1) == '\r')
            --length;
        const QByteArray line = QByteArray::fromRawData(bytes.constData() + start, length);
        start = end < 0 ? bytes.size() : end + 1;
        const int comma = line.lastIndexOf(',');
        // Copies: line only borrows the bytes read, which go with this call.
        const QByteArray written(line.constData() + comma + 1, length - comma - 1); // the whole line without a comma
        if (end < 0) {
            // Cut short: not counted, but the next line chains to what it says.
            s.halfLine = true;
            s.lastCheck = written;
            break;
        }
        ++s.lines;
        if (first && !s.tailOnly) {
            // The header has no check value: lastCheck stays empty, which is also what bytesFor
            // chains the first entry to.
            if (line != byteOrderMark + header() && s.firstBrokenLine == 0)
                s.firstBrokenLine = s.lines;
            first = false;
            continue;
        }
        const QByteArray content = comma < 0 ? QByteArray() : QByteArray(line.constData(), comma);
        // In a file read from its end the first line's predecessor is not known.
        if (!first && s.firstBrokenLine == 0 && checkOf(s.lastCheck, content) != written)
            s.firstBrokenLine = s.lines;
        first = false;
        // The value as written, not as computed, carries on the chain: bytesFor chains the next
        // line to what the file really holds.
        s.lastCheck = written;
        // The number, the time and the kind come first and hold no commas.
        const QList<QByteArray> head = content.left(content.indexOf(',', content.indexOf(',', content.indexOf(',') + 1) + 1)).split(',');
        bool numbered = false;
        const int number = head.value(0).toInt(&numbered);
        if (numbered)
            s.lastNumber = number;
        if (head.size() >= 3 && head.at(2) == newRound)
            round.clear();
        else
            round.push_back(content);
    }
    const int lastNumber = s.lastNumber;
    for (const QByteArray &content : round)
        if (const std::optional<Entry> e = entryOf(content))
            s.take(*e);
    s.lastNumber = lastNumber;
    return s;
}

QString DrawRecord::timeText(const QDateTime &time)
{
    return time.toString(timeFormat) + QLatin1Char(' ') + offsetText(time.offsetFromUtc());
}

// Fills in entry and check but leaves state alone; State::appended takes both once the bytes are
// written. With lastNumber 41 the entry becomes number 42.
QByteArray DrawRecord::bytesFor(const State &state, qint64 sizeAtOpen, Entry &entry, QByteArray *check)
{
    QByteArray bytes;
    if (sizeAtOpen == 0)
        bytes += byteOrderMark + header() + lineEnd;
    else if (state.halfLine)
        bytes += lineEnd;
    entry.number = state.lastNumber + 1;
    const QByteArray content = contentOf(entry);
    *check = checkOf(sizeAtOpen == 0 ? QByteArray() : state.lastCheck, content);
    return bytes + content + ',' + *check + lineEnd;
}

QString DrawRecord::chainInWords(const State &state)
{
    QString words = state.firstBrokenLine == 0 ? QStringLiteral("记录完整")
                                               : QStringLiteral("第 %1 行被修改或删除").arg(state.firstBrokenLine);
    if (state.halfLine)
        words += QStringLiteral("；最后一行不完整，下一次记录从新的一行开始");
    if (state.tailOnly)
        words += QStringLiteral("（文件很大，只核对了最后 %1 MiB）").arg(maxReadBytes >> 20);
    return words;
}
