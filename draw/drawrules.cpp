// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawrules.h"

#include "platform/fileprobe.h"
#include "prizes/prizefile.h"

#include <QSettings>

#include <algorithm>
#include <iterator>

namespace {

// Reads the draw's quantities, weights and record switch from one section of the prize file and
// writes them back there. Quantities and weights go through one strict parser, so a value out of
// range counts as not set. Setting a quantity or a weight turns recording on by itself, so not
// recording and having the default rules are the same thing.
const QString section = QStringLiteral("draw/");

QString countKey(int k)
{
    return section + QStringLiteral("count%1").arg(k);
}

QString weightKey(int k)
{
    return section + QStringLiteral("weight%1").arg(k);
}

const QString recordKey = section + QStringLiteral("record");

std::optional<int> wholeNumberUpTo(const QString &text, int most)
{
    // At most nine digits, so toInt cannot overflow: 999999999 fits an int. Leading zeros count
    // too: "007" is 7, but ten zeros are none.
    const QString trimmed = text.trimmed();
    // Digits only: no sign, no spaces inside, no other bases.
    if (trimmed.isEmpty() || trimmed.size() > 9
        || !std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return std::nullopt;
    const int value = trimmed.toInt();
    if (value > most)
        return std::nullopt;
    return value;
}

} // namespace

bool DrawRules::isDefault() const
{
    return !recording();
}

bool DrawRules::recording() const
{
    const auto set = [](const std::optional<int> &v) { return v.has_value(); };
    return record || std::any_of(quantity.cbegin(), quantity.cend(), set)
        || std::any_of(weight.cbegin(), weight.cend(), set);
}

std::optional<int> DrawRules::parseQuantity(const QString &text)
{
    return wholeNumberUpTo(text, maxQuantity);
}

std::optional<int> DrawRules::parseWeight(const QString &text)
{
    return wholeNumberUpTo(text, maxWeight);
}

DrawRules DrawRules::loadFrom(const PrizeFile &file)
{
    DrawRules rules;
    file.read([&rules](const QSettings &settings) {
        for (int k = 0; k < PrizeTable::prizeCount; ++k) {
            rules.quantity[k] = parseQuantity(settings.value(countKey(k)).toString());
            rules.weight[k] = parseWeight(settings.value(weightKey(k)).toString());
        }
        rules.record = settings.value(recordKey).toString().trimmed() == QLatin1String("true");
    });
    return rules;
}

bool DrawRules::saveTo(const PrizeFile &file, QString *error) const
{
    // A file that exists is updated even with nothing set, to clear its old keys.
    if (isDefault() && !FileProbe::identity(file.path()).exists)
        return true;
    return file.update(
        [this](QMap<QString, QVariant> &values) {
            // The section's old keys go first, so that a value no longer set leaves the file; keys
            // outside it stay. erase returns the next iterator, as the erased one is no longer
            // valid.
            for (auto it = values.begin(); it != values.end();)
                it = it.key().startsWith(section) ? values.erase(it) : std::next(it);
            for (int k = 0; k < PrizeTable::prizeCount; ++k) {
                if (quantity[k])
                    values.insert(countKey(k), QString::number(*quantity[k]));
                if (weight[k])
                    values.insert(weightKey(k), QString::number(*weight[k]));
            }
            if (record)
                values.insert(recordKey, QStringLiteral("true"));
        },
        error);
}
