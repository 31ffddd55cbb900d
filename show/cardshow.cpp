// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/cardshow.h"

#include "draw/prizedraw.h"
#include "show/cardkeys.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>

namespace {

// The chance is worth telling once quantities or weights make it other
// than one in eight.
bool chanceTold(const DrawRules &rules)
{
    const auto set = [](const std::optional<int> &v) { return v.has_value(); };
    return std::any_of(rules.quantity.begin(), rules.quantity.end(), set)
        || std::any_of(rules.weight.begin(), rules.weight.end(), set);
}

} // namespace

CardShow::CardShow(QWidget &window, PrizeDraw &draw, const PrizeFile &file)
    : QObject(&window)
    , m_window(window)
    , m_draw(draw)
    , m_file(file)
    , m_card(new WinnerCard(window))
    , m_entry(new QAction(QStringLiteral("中奖展示"), &window))
    , m_choice(ShowChoice::loadFrom(file))
{
    m_entry->setCheckable(true);
    m_entry->setChecked(on());
    connect(m_entry, &QAction::toggled, this, &CardShow::setOn);
    window.addAction(m_entry);
    connect(&draw, &PrizeDraw::written, this, &CardShow::onWritten);
    connect(&draw, &PrizeDraw::changed, this, &CardShow::onDrawChanged);
    connect(m_card, &WinnerCard::closedByClick, this, [this] {
        m_closedByClick.start();
        takeTypedName();
    });
    connect(m_card, &WinnerCard::absentClicked, this, &CardShow::markAbsent);
    // The second press of a double-click that closed the card would take
    // the wheel into full screen, or out.
    window.installEventFilter(this);
}

bool CardShow::on() const
{
    return m_choice.cardShown(m_draw.recording());
}

void CardShow::setOn(bool on)
{
    if (on == this->on())
        return;
    ShowChoice choice = ShowChoice::loadFrom(m_file);
    const bool recording = m_draw.recording();
    choice.card = on == recording ? std::nullopt : std::optional<bool>(on);
    m_choice.card = choice.card;
    if (!on)
        close();
    QString reason;
    if (choice.saveTo(m_file, &reason))
        return;
    const QString file = QDir::toNativeSeparators(QFileInfo(m_file.path()).absoluteFilePath());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("中奖展示"),
                    QStringLiteral("中奖展示的设置这次有效，但没能保存，下次启动时恢复原样。\n\n文件：%1\n原因：%2").arg(file, reason),
                    QMessageBox::Ok, &m_window);
    box.exec();
}

void CardShow::onDrawChanged()
{
    {
        const QSignalBlocker quiet(m_entry);
        m_entry->setChecked(on());
    }
    // A void takes the draw back, and its card with it.
    const auto voided = [this](const std::optional<WinnerCard::Content> &c) {
        return c && c->proof.line == CardProof::Line::Written && m_draw.record().isVoided(c->proof.number);
    };
    if (isShown() && voided(m_card->content()))
        close();
    if (voided(m_last))
        m_last.reset();
}

void CardShow::spinStarting(int prize, const QString &name, const QString &picture,
                            const std::optional<Participant> &winner, bool masked)
{
    m_awaitingLine = false;
    m_coming = WinnerCard::Content();
    m_coming.prize = prize;
    m_coming.name = name;
    m_coming.picture = picture;
    m_coming.winner = winner;
    m_coming.listed = winner.has_value();
    m_coming.masked = masked;
    if (chanceTold(m_draw.rules()))
        m_coming.proof.chance = m_draw.odds().chance(prize);
    if (on())
        m_card->prepare(m_coming);
}

void CardShow::stopped(bool recorded)
{
    if (recorded) {
        m_awaitingLine = true;
        return;
    }
    m_coming.proof = CardProof::unrecorded(DrawRecord::timeText(QDateTime::currentDateTime()));
    present(m_coming);
}

void CardShow::onWritten(bool ok, const QString &, const QString &, bool kept)
{
    if (!m_awaitingLine)
        return;
    m_awaitingLine = false;
    const std::optional<double> chance = m_coming.proof.chance;
    if (ok)
        m_coming.proof = CardProof::written(m_draw.record(), chance);
    else if (kept && !m_draw.unwritten().empty())
        m_coming.proof = CardProof::unwritten(m_draw.unwritten().back(), chance);
    else
        m_coming.proof = CardProof::unrecorded(DrawRecord::timeText(QDateTime::currentDateTime()));
    present(m_coming);
}

void CardShow::present(const WinnerCard::Content &content)
{
    m_last = content;
    if (on())
        m_card->present(content);
}

bool CardShow::takesKey(PresenterKeys::Command command, bool spinning)
{
    CardKeys::State state;
    state.cardShown = isShown();
    state.lastCard = m_last.has_value() && on();
    state.spinning = spinning;
    state.absentOffered = isShown() && m_card->content().absentOffered();
    switch (CardKeys::actionFor(command, state)) {
    case CardKeys::Action::AsEver:
        return false;
    case CardKeys::Action::CloseCard:
        close();
        return true;
    case CardKeys::Action::ShowLastCard:
        m_card->present(*m_last);
        return true;
    case CardKeys::Action::MarkAbsent:
        markAbsent();
        return true;
    case CardKeys::Action::Nothing:
        return true;
    }
    return false;
}

void CardShow::close()
{
    if (!isShown())
        return;
    m_card->hide();
    takeTypedName();
}

// The name typed on the card of the last draw, once, as the card closes;
// the card shown again names the winner.
bool CardShow::takeTypedName()
{
    const QString name = m_card->typedName();
    if (name.isEmpty() || !m_last || m_last->winner || m_last->proof.number != m_card->content().proof.number)
        return false;
    m_last->winner = Participant { name, QString() };
    emit winnerNamed(name);
    return true;
}

void CardShow::markAbsent()
{
    if (!isShown() || !m_card->content().absentOffered())
        return;
    // A winner who is here must not lose the prize to one slip of the
    // clicker's blank key: the first press only asks again.
    if (!m_card->absentAsking()) {
        m_card->askAbsent();
        return;
    }
    m_card->hide();
    // Taken back: not to be shown again, even before the void is on the disk.
    m_last.reset();
    emit absentAsked();
}

bool CardShow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::MouseButtonDblClick && m_closedByClick.isValid()
        && m_closedByClick.elapsed() <= QApplication::doubleClickInterval()) {
        m_closedByClick.invalidate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
