// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawrecord.h"

#include "platform/fileprobe.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <utility>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");
const QByteArray lineEnd("\r\n");
// The check value: the first 16 hex digits of a SHA-256.
constexpr int checkDigits = 16;
// A line has its eight fields and its check value; a line that names a
// winner two more before the check value.
constexpr int plainFieldCount = 8;
constexpr int winnerFieldCount = 10;

QByteArray header()
{
    return QStringLiteral("序号,时间,类型,奖项,奖品,剩余,作废序号,说明,校验").toUtf8();
}

// The header of a record whose first line names a winner.
QByteArray winnerHeader()
{
    return QStringLiteral("序号,时间,类型,奖项,奖品,剩余,作废序号,说明,中奖人,中奖人信息,校验").toUtf8();
}

QString kindText(DrawRecord::Kind kind)
{
    switch (kind) {
    case DrawRecord::Kind::Draw:
        return QStringLiteral("抽奖");
    case DrawRecord::Kind::Void:
        return QStringLiteral("作废");
    case DrawRecord::Kind::Naming:
        return QStringLiteral("登记");
    case DrawRecord::Kind::NewRound:
        break;
    }
    return QStringLiteral("新一轮");
}

std::optional<DrawRecord::Kind> kindOf(const QByteArray &bytes)
{
    for (const DrawRecord::Kind kind :
         { DrawRecord::Kind::Draw, DrawRecord::Kind::Void, DrawRecord::Kind::NewRound, DrawRecord::Kind::Naming })
        if (bytes == kindText(kind).toUtf8())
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

// The number after number; the largest stays as it is, and the line after
// it shows as a repeat.
qint64 nextNumber(qint64 number)
{
    return number < std::numeric_limits<qint64>::max() ? number + 1 : number;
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

// The fields of a line as a spreadsheet writes them, taken from its bytes:
// a NUL or a stray byte inside a field stays inside that field. Past one
// field too many it stops: such a line is not the program's.
std::vector<QByteArray> csvFields(const QByteArray &line)
{
    std::vector<QByteArray> fields(1);
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '"' && quoted && i + 1 < line.size() && line.at(i + 1) == '"') {
            fields.back() += c;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            if (int(fields.size()) == winnerFieldCount)
                return {};
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A text field's characters; clean is cleared where it holds a NUL or bytes
// that are not UTF-8, which show as the replacement character.
QString textOf(const QByteArray &field, bool *clean)
{
    QString text = QString::fromUtf8(field.constData(), field.size());
    const bool nul = field.contains('\0');
    if (nul)
        text.replace(QChar(0), QChar::ReplacementCharacter);
    if (nul || (text.contains(QChar::ReplacementCharacter) && !field.contains("\xEF\xBF\xBD")))
        *clean = false;
    return text;
}

// A field that holds a number or a kind, with any NUL in it left out.
QByteArray plainOf(const QByteArray &field, bool *clean)
{
    if (!field.contains('\0'))
        return field;
    *clean = false;
    QByteArray plain = field;
    plain.replace('\0', QByteArray());
    return plain;
}

// The line without its check value.
QByteArray contentOf(const DrawRecord::Entry &e)
{
    const bool prize = e.kind != DrawRecord::Kind::NewRound;
    const bool names = e.kind == DrawRecord::Kind::Void || e.kind == DrawRecord::Kind::Naming;
    QStringList fields {
        QString::number(e.number),
        csvField(e.time),
        kindText(e.kind),
        prize ? QString::number(e.prize + 1) : QString(),
        prize ? csvField(e.name) : QString(),
        prize ? (e.left ? QString::number(*e.left) : withoutEnd) : QString(),
        names ? QString::number(e.voided) : QString(),
        csvField(e.reason),
    };
    // Without a winner the line is as it always was.
    if (prize && e.hasWinner())
        fields << csvField(e.winner.name) << csvField(e.winner.detail);
    return fields.join(QLatin1Char(',')).toUtf8();
}

// The entry a line's content holds, if its kind and prize can be read;
// clean is cleared where a field could not be read whole.
std::optional<DrawRecord::Entry> entryOf(const QByteArray &content, bool *clean)
{
    const std::vector<QByteArray> f = csvFields(content);
    if (int(f.size()) != plainFieldCount && int(f.size()) != winnerFieldCount)
        return std::nullopt;
    DrawRecord::Entry e;
    const std::optional<DrawRecord::Kind> kind = kindOf(plainOf(f[2], clean));
    if (!kind)
        return std::nullopt;
    e.kind = *kind;
    bool ok = false;
    e.number = plainOf(f[0], clean).toLongLong(&ok);
    if (!ok)
        *clean = false;
    e.time = textOf(f[1], clean);
    if (e.kind != DrawRecord::Kind::NewRound) {
        e.prize = plainOf(f[3], clean).toInt(&ok) - 1;
        if (!ok || e.prize < 0 || e.prize >= PrizeTable::prizeCount)
            return std::nullopt;
        e.name = textOf(f[4], clean);
        const QByteArray left = plainOf(f[5], clean);
        if (left != withoutEnd.toUtf8())
            e.left = left.toInt();
    }
    e.voided = plainOf(f[6], clean).toLongLong();
    e.reason = textOf(f[7], clean);
    if (int(f.size()) == winnerFieldCount) {
        e.winner.name = textOf(f[8], clean);
        e.winner.detail = textOf(f[9], clean);
    }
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

std::set<qint64> DrawRecord::State::voidedNumbers() const
{
    std::set<qint64> numbers;
    for (const Entry &e : round)
        if (e.kind == Kind::Void)
            numbers.insert(e.voided);
    return numbers;
}

bool DrawRecord::State::isVoided(qint64 number) const
{
    return std::any_of(round.begin(), round.end(),
                       [number](const Entry &e) { return e.kind == Kind::Void && e.voided == number; });
}

std::optional<DrawRecord::Entry> DrawRecord::State::lastDraw() const
{
    const std::set<qint64> voided = voidedNumbers();
    for (auto it = round.rbegin(); it != round.rend(); ++it)
        if (it->kind == Kind::Draw && !voided.count(it->number))
            return *it;
    return std::nullopt;
}

void DrawRecord::State::appended(const Entry &entry, const QByteArray &check, qint64 bytes)
{
    if (size == 0)
        ++lines; // the header
    exists = true;
    size += bytes;
    wholeBytes = size;
    ++lines;
    halfLine = false;
    lastCheck = check;
    lastNumber = entry.number;
    if (entry.kind == Kind::NewRound) {
        round.clear();
        flaws.clear();
        flawCount = 0;
        newRoundSeen = true;
        closeRound();
    } else {
        round.push_back(entry);
        round.back().check = check;
        noteWinner(round.back());
    }
}

void DrawRecord::State::noteWinner(const Entry &entry)
{
    switch (entry.kind) {
    case Kind::Draw:
        if (entry.hasWinner())
            winners[entry.number] = entry;
        break;
    case Kind::Naming:
        if (entry.hasWinner()) {
            // The naming holds the draw's prize: it stands for the draw.
            Entry named = entry;
            named.kind = Kind::Draw;
            named.number = entry.voided;
            named.voided = 0;
            if (const auto drawn = winners.find(entry.voided); drawn != winners.end())
                named.time = drawn->second.time;
            winners[entry.voided] = named;
        }
        break;
    case Kind::Void:
        winners.erase(entry.voided);
        break;
    case Kind::NewRound:
        break;
    }
}

void DrawRecord::State::closeRound()
{
    for (const auto &[number, draw] : winners)
        earlierWinners.insert(draw.winner);
    winners.clear();
}

// Only lines with a winner's fields, or voids, can change who won; the
// rest of an earlier round is not read as entries at all.
void DrawRecord::State::noteWinners(const std::vector<LineRead> &contents)
{
    static const QByteArray voidKind = kindText(Kind::Void).toUtf8();
    for (const LineRead &read : contents) {
        if (read.content.count(',') < winnerFieldCount - 1 && !read.content.contains(voidKind))
            continue;
        bool clean = true;
        if (const std::optional<Entry> e = entryOf(read.content, &clean))
            noteWinner(*e);
    }
}

// Every line is checked against the one before, its check value and its
// running number; only this round's lines, after the last new round, are
// read as entries: a night's record of some 100 000 lines reads in a
// fraction of a second.
void DrawRecord::State::readOn(const QByteArray &bytes)
{
    const qint64 base = wholeBytes;
    if (halfLine) {
        // Read again from its start, now that more has come after it.
        halfLine = false;
        lastCheck = wholeCheck;
    }
    exists = true;
    std::vector<LineRead> contents; // this round's lines read here
    bool roundBegun = false;
    int start = 0;
    while (start < bytes.size()) {
        const int end = bytes.indexOf('\n', start);
        int length = (end < 0 ? bytes.size() : end) - start;
        if (length > 0 && bytes.at(start + length - 1) == '\r')
            --length;
        const QByteArray line = QByteArray::fromRawData(bytes.constData() + start, length);
        const int comma = line.lastIndexOf(',');
        // Copies: line only borrows the bytes read.
        const QByteArray written(line.constData() + comma + 1, length - comma - 1); // the whole line without a comma
        if (end < 0) {
            // Cut short: not counted, but the next line chains to what it says.
            halfLine = true;
            wholeCheck = lastCheck;
            lastCheck = written;
            break;
        }
        start = end + 1;
        ++lines;
        if (lines == 1 && !tailOnly) {
            if (line != byteOrderMark + header() && line != byteOrderMark + winnerHeader() && firstBrokenLine == 0)
                firstBrokenLine = lines;
            continue;
        }
        readLine(line, comma, written, contents, roundBegun);
    }
    size = base + bytes.size();
    wholeBytes = base + start; // a half line begins where the loop stopped
    takeRound(contents, roundBegun);
}

void DrawRecord::State::readLine(const QByteArray &line, int comma, const QByteArray &written,
                                 std::vector<LineRead> &contents, bool &roundBegun)
{
    static const QByteArray newRound = kindText(Kind::NewRound).toUtf8();
    const QByteArray content = comma < 0 ? QByteArray() : QByteArray(line.constData(), comma);
    // In a file read from its end the first line's predecessor is not known.
    const bool follows = !tailOnly || lines > 1;
    if (follows && firstBrokenLine == 0 && checkOf(lastCheck, content) != written)
        firstBrokenLine = lines;
    lastCheck = written;
    // The number, the time and the kind come first and hold no commas in
    // the program's lines; a hand's quotes are read as a spreadsheet would.
    QList<QByteArray> head = content.left(content.indexOf(',', content.indexOf(',', content.indexOf(',') + 1) + 1)).split(',');
    if (head.size() >= 3 && (head.at(0).contains('"') || head.at(1).contains('"') || head.at(2).contains('"'))) {
        const std::vector<QByteArray> fields = csvFields(content);
        head = QList<QByteArray>();
        for (std::size_t i = 0; i < fields.size() && i < 3; ++i)
            head.append(fields[i]);
    }
    bool numbered = false;
    const qint64 number = head.value(0).toLongLong(&numbered);
    if (follows && firstNumberGap == 0 && (!numbered || number != nextNumber(lastNumber)))
        firstNumberGap = lines;
    if (numbered)
        lastNumber = number;
    // A NUL cannot hide a new round any more than a draw.
    if (head.size() >= 3 && QByteArray(head.at(2)).replace('\0', QByteArray()) == newRound) {
        noteWinners(contents);
        closeRound();
        contents.clear();
        roundBegun = true;
    } else {
        contents.push_back(LineRead { lines, content, written });
    }
}

void DrawRecord::State::takeRound(const std::vector<LineRead> &contents, bool roundBegun)
{
    if (roundBegun) {
        round.clear();
        flaws.clear(); // those of the round before
        flawCount = 0;
        newRoundSeen = true;
    }
    for (const LineRead &read : contents) {
        bool clean = true;
        std::optional<Entry> e = entryOf(read.content, &clean);
        if (!e || !clean) {
            if (int(flaws.size()) < flawsKept)
                flaws.push_back(Flaw { read.line, e.has_value() });
            ++flawCount;
        }
        if (e) {
            e->check = read.check;
            noteWinner(*e);
            round.push_back(std::move(*e));
        }
    }
}

DrawRecord::State DrawRecord::State::withoutRound() const
{
    State s;
    s.exists = exists;
    s.size = size;
    s.lastNumber = lastNumber;
    s.lastCheck = lastCheck;
    s.lines = lines;
    s.firstBrokenLine = firstBrokenLine;
    s.firstNumberGap = firstNumberGap;
    s.flaws = flaws;
    s.flawCount = flawCount;
    s.halfLine = halfLine;
    s.tailOnly = tailOnly;
    s.wholeBytes = wholeBytes;
    s.wholeCheck = wholeCheck;
    // Small beside the round: what a read on needs to know who won.
    s.winners = winners;
    s.earlierWinners = earlierWinners;
    return s;
}

void DrawRecord::State::follow(State later)
{
    if (!later.newRoundSeen) {
        std::vector<Entry> kept = std::move(round);
        kept.insert(kept.end(), std::make_move_iterator(later.round.begin()), std::make_move_iterator(later.round.end()));
        later.round = std::move(kept);
    }
    later.newRoundSeen = newRoundSeen || later.newRoundSeen;
    *this = std::move(later);
}

DrawRecord::State DrawRecord::read() const
{
    State s;
    const std::unique_ptr<QFile> file = FileProbe::openRegular(m_path);
    if (!file)
        return s;
    s.exists = true;
    const qint64 size = file->size();
    s.tailOnly = size > maxReadBytes;
    if (s.tailOnly && !file->seek(size - maxReadBytes))
        return s;
    QByteArray bytes = file->read(maxReadBytes);
    if (s.tailOnly) {
        const int rest = bytes.indexOf('\n') + 1; // the rest of a line begun before
        bytes.remove(0, rest);
        s.wholeBytes = size - maxReadBytes + rest;
    }
    s.readOn(bytes);
    return s;
}

std::vector<std::vector<DrawRecord::Entry>> DrawRecord::rounds() const
{
    std::vector<std::vector<Entry>> all;
    const std::unique_ptr<QFile> file = FileProbe::openRegular(m_path);
    if (!file)
        return all;
    const qint64 size = file->size();
    const bool tailOnly = size > maxReadBytes;
    if (tailOnly && !file->seek(size - maxReadBytes))
        return all;
    const QByteArray bytes = file->read(maxReadBytes);
    // From the first whole line: the header's end, or in a file read from
    // its end the end of the line begun before.
    int start = bytes.indexOf('\n') + 1;
    all.emplace_back();
    if (start == 0)
        return all;
    while (start < bytes.size()) {
        const int end = bytes.indexOf('\n', start);
        if (end < 0)
            break; // cut short: not a line yet
        int length = end - start;
        if (length > 0 && bytes.at(start + length - 1) == '\r')
            --length;
        const QByteArray line = bytes.mid(start, length);
        start = end + 1;
        const int comma = line.lastIndexOf(',');
        if (comma < 0)
            continue;
        bool clean = true;
        std::optional<Entry> e = entryOf(line.left(comma), &clean);
        if (!e)
            continue;
        if (e->kind == Kind::NewRound) {
            all.emplace_back();
            continue;
        }
        e->check = line.mid(comma + 1);
        all.back().push_back(std::move(*e));
    }
    return all;
}

QString DrawRecord::timeText(const QDateTime &time)
{
    return time.toString(timeFormat) + QLatin1Char(' ') + offsetText(time.offsetFromUtc());
}

QByteArray DrawRecord::bytesFor(const State &state, qint64 sizeAtOpen, Entry &entry, QByteArray *check)
{
    QByteArray bytes;
    if (sizeAtOpen == 0)
        bytes += byteOrderMark + (entry.kind != Kind::NewRound && entry.hasWinner() ? winnerHeader() : header()) + lineEnd;
    else if (state.halfLine)
        bytes += lineEnd;
    entry.number = nextNumber(state.lastNumber);
    const QByteArray content = contentOf(entry);
    *check = checkOf(sizeAtOpen == 0 ? QByteArray() : state.lastCheck, content);
    return bytes + content + ',' + *check + lineEnd;
}

QString DrawRecord::chainInWords(const State &state)
{
    QStringList faults;
    if (state.firstBrokenLine != 0)
        faults << QStringLiteral("第 %1 行被修改或删除").arg(state.firstBrokenLine);
    if (state.firstNumberGap != 0 && state.firstNumberGap != state.firstBrokenLine)
        faults << QStringLiteral("第 %1 行：序号不连续").arg(state.firstNumberGap);
    if (!state.flaws.empty()) {
        const Flaw &first = state.flaws.front();
        QString words = first.counted ? QStringLiteral("第 %1 行含有无法读出的字符（如 NUL 或不是 UTF-8 的字节），按能读出的内容计入")
                                      : QStringLiteral("第 %1 行无法读出，未计入");
        words = words.arg(first.line);
        if (state.flawCount > 1)
            words += QStringLiteral("（本轮共 %1 行有误）").arg(state.flawCount);
        faults << words;
    }
    QString words = faults.isEmpty() ? QStringLiteral("记录完整") : faults.join(QStringLiteral("；"));
    if (state.halfLine)
        words += QStringLiteral("；最后一行不完整，下一次记录从新的一行开始");
    if (state.tailOnly)
        words += QStringLiteral("（文件很大，只核对了最后 %1 MiB）").arg(maxReadBytes >> 20);
    return words;
}
