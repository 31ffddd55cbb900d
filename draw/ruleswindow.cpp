// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/ruleswindow.h"

#include "draw/prizedraw.h"
#include "platform/nativepath.h"
#include "ui_ruleswindow.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QRegularExpressionValidator>

namespace {

// Whole numbers in range, or nothing: what cannot be is refused as typed.
const QRegularExpression quantityForm(QStringLiteral("[0-9]{0,5}"));
// 1000 stands apart because it is the one four-digit weight allowed: 999 and 1000 can be typed,
// while the last digit of 1001 is refused.
const QRegularExpression weightForm(QStringLiteral("1000|[0-9]{0,3}"));

// Takes a chance from 0 to 1. A small one gets three decimals so that it does not look like none:
// 0.0004 gives 0.040 %, where one decimal would give 0.0 %. Zero itself stays 0.0 %.
QString percent(double chance)
{
    return QStringLiteral("%1 %").arg(chance * 100, 0, 'f', chance > 0 && chance < 0.001 ? 3 : 1);
}

} // namespace

RulesWindow::RulesWindow(PrizeDraw &draw, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::RulesWindow>()), m_draw(draw)
{
    ui->setupUi(this);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        const QString n = QString::number(k);
        Row &row = m_rows[k];
        row.name = findChild<QLabel *>(QStringLiteral("label_name") + n);
        row.picture = findChild<QLabel *>(QStringLiteral("label_picture") + n);
        row.count = findChild<QLineEdit *>(QStringLiteral("lineEdit_count") + n);
        row.weight = findChild<QLineEdit *>(QStringLiteral("lineEdit_weight") + n);
        row.chance = findChild<QLabel *>(QStringLiteral("label_chance") + n);
        row.left = findChild<QLabel *>(QStringLiteral("label_left") + n);
        row.count->setValidator(new QRegularExpressionValidator(quantityForm, row.count));
        row.weight->setValidator(new QRegularExpressionValidator(weightForm, row.weight));
        connect(row.count, &QLineEdit::textEdited, this, &RulesWindow::showOdds);
        connect(row.weight, &QLineEdit::textEdited, this, &RulesWindow::showOdds);
        connect(row.count, &QLineEdit::inputRejected, this,
                [this] { hint(QStringLiteral("数量须为 0 到 %1 的整数，留空为不限。").arg(DrawRules::maxQuantity), true); });
        connect(row.weight, &QLineEdit::inputRejected, this,
                [this] { hint(QStringLiteral("权重须为 0 到 %1 的整数，留空为 1。").arg(DrawRules::maxWeight), true); });
    }
    connect(ui->checkBox_record, &QCheckBox::clicked, this, [this](bool on) {
        m_recordChosen = on;
        showOdds();
    });
    // What is left changes with every draw, a void and a new round.
    connect(&m_draw, &PrizeDraw::changed, this, &RulesWindow::showOdds);
    fillEditors();
}

RulesWindow::~RulesWindow() = default;

// Shows the picture's file name alone, with the full path in the tooltip.
void RulesWindow::showPrizes(const PrizeTable &table)
{
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        m_rows[k].name->setText(table.prizes[k].name);
        m_rows[k].picture->setText(QFileInfo(table.prizes[k].picture).fileName());
        m_rows[k].picture->setToolTip(QDir::toNativeSeparators(table.prizes[k].picture));
    }
}

void RulesWindow::fillEditors()
{
    const DrawRules &rules = m_draw.rules();
    const auto text = [](const std::optional<int> &v) { return v ? QString::number(*v) : QString(); };
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        m_rows[k].count->setText(text(rules.quantity[k]));
        m_rows[k].weight->setText(text(rules.weight[k]));
    }
    m_recordChosen = rules.record;
    showOdds();
}

DrawRules RulesWindow::typedRules() const
{
    DrawRules rules;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        rules.quantity[k] = DrawRules::parseQuantity(m_rows[k].count->text());
        rules.weight[k] = DrawRules::parseWeight(m_rows[k].weight->text());
    }
    rules.record = m_recordChosen;
    return rules;
}

void RulesWindow::showOdds()
{
    const DrawRules rules = typedRules();
    DrawRules unchosen = rules;
    unchosen.record = false;
    const bool recordedAnyway = unchosen.recording();
    {
        const QSignalBlocker quiet(ui->checkBox_record);
        ui->checkBox_record->setChecked(recordedAnyway || m_recordChosen);
        ui->checkBox_record->setEnabled(!recordedAnyway);
    }
    const DrawOdds::Left left = m_draw.leftUnder(rules);
    const DrawOdds odds(rules, left);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        m_rows[k].chance->setText(percent(odds.chance(k)));
        m_rows[k].left->setText(left[k] ? QString::number(*left[k]) : QStringLiteral("不限"));
    }
    switch (odds.refusal()) {
    case DrawOdds::Refusal::NothingLeft:
        hint(QStringLiteral("奖品已全部抽完：开始新一轮，或设定新的数量。"), true);
        break;
    case DrawOdds::Refusal::NoWeightLeft:
        hint(QStringLiteral("还有剩余的奖项权重都是 0，没有奖品可以抽出。"), true);
        break;
    case DrawOdds::Refusal::None:
        hint(rules == m_draw.rules() ? QString() : QStringLiteral("规则已改动，点击“保存”后生效。"), false);
        break;
    }
    ui->pushButton_newRound->setEnabled(m_draw.recording() && !m_draw.writing());
}

// One label serves every message, so the latest replaces the one before; an empty style sheet
// brings back the normal colour.
void RulesWindow::hint(const QString &text, bool problem)
{
    ui->label_hint->setStyleSheet(problem ? QStringLiteral("color: rgb(200, 0, 0);") : QString());
    ui->label_hint->setText(text);
}

void RulesWindow::on_pushButton_save_clicked()
{
    QString reason;
    if (!m_draw.setRules(typedRules(), &reason)) {
        QMessageBox::warning(this, QStringLiteral("抽奖规则"),
                             QStringLiteral("规则未能保存！\n\n文件：%1\n原因：%2")
                                 .arg(NativePath::absolute(m_draw.prizeFilePath()),
                                      reason));
        return;
    }
    fillEditors();
    hint(QStringLiteral("规则已保存。"), false);
}

void RulesWindow::on_pushButton_newRound_clicked()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("新一轮"),
        QStringLiteral("开始新一轮？\n\n每个奖项的数量恢复为设定值；已有的抽奖记录保留，新一轮从记录的下一行开始。"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Closing the question any other way leaves the round as it is.
    if (answer == QMessageBox::Yes)
        m_draw.newRound();
}

void RulesWindow::on_pushButton_close_clicked()
{
    close();
}
