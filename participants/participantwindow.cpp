// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/participantwindow.h"

#include "participants/importdialog.h"
#include "participants/participantmodel.h"
#include "platform/nativepath.h"
#include "ui_participantwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QSignalBlocker>

namespace {

const QString title = QStringLiteral("参与名单");

} // namespace

ParticipantWindow::ParticipantWindow(const PrizeFile &file, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ParticipantWindow>()), m_file(file),
      m_rules(ParticipantRules::loadFrom(file)), m_model(new ParticipantModel(this))
{
    ui->setupUi(this);
    ui->tableView->setModel(m_model);
    // Every row as tall as the font, and no column measured over all rows:
    // the view then asks only for the rows it shows.
    ui->tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
    fillRules();
    connect(ui->checkBox_repeatWins, &QCheckBox::clicked, this,
            [this](bool on) { setRule(&ParticipantRules::repeatWins, on); });
    connect(ui->checkBox_earlierWinnersOut, &QCheckBox::clicked, this,
            [this](bool on) { setRule(&ParticipantRules::earlierWinnersOut, on); });
    connect(ui->checkBox_mask, &QCheckBox::clicked, this, [this](bool on) { setRule(&ParticipantRules::mask, on); });

    m_pool.setMaxThreadCount(1);
    ui->label_count->setText(QStringLiteral("正在读取名单…"));
    ui->pushButton_importFile->setEnabled(false);
    ui->pushButton_paste->setEnabled(false);
    ui->pushButton_clear->setEnabled(false);
    m_loading = OffThread::run(
        m_pool, m_home,
        [path = listPath()](const std::atomic<bool> &) {
            Loaded loaded;
            loaded.ok = ParticipantList::load(path, &loaded.list, &loaded.error);
            return loaded;
        },
        [this](const Loaded &loaded) {
            m_loading.reset();
            m_listRead = true;
            ui->pushButton_importFile->setEnabled(true);
            ui->pushButton_paste->setEnabled(true);
            showList(loaded.list, loaded.ok ? QString()
                                        : QStringLiteral("名单文件 %1 无法读取：%2")
                                              .arg(NativePath::absolute(listPath()), loaded.error));
            emit listRead();
        });
}

ParticipantWindow::~ParticipantWindow()
{
    OffThread::drop(m_loading);
    m_pool.clear();
    m_pool.waitForDone();
}

QString ParticipantWindow::listPath() const
{
    return ParticipantList::pathIn(QFileInfo(m_file.path()).absolutePath());
}

void ParticipantWindow::setStandings(std::vector<QString> standings)
{
    m_model->setStandings(std::move(standings));
}

void ParticipantWindow::on_pushButton_importFile_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("导入名单"), QFileInfo(m_file.path()).absolutePath(),
        QStringLiteral("名单 (*.xlsx *.csv *.txt);;Excel 工作簿 (*.xlsx);;CSV (*.csv);;文本 (*.txt);;所有文件 (*)"));
    if (!path.isEmpty())
        importFile(path);
}

void ParticipantWindow::on_pushButton_paste_clicked()
{
    importPasted(QApplication::clipboard()->text());
}

void ParticipantWindow::importFile(const QString &path)
{
    ImportDialog dialog(this);
    dialog.openFile(path);
    runImport(dialog);
}

void ParticipantWindow::importPasted(const QString &text)
{
    ImportDialog dialog(this);
    dialog.openPasted(text);
    runImport(dialog);
}

void ParticipantWindow::runImport(ImportDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ListImport::Outcome outcome = dialog.outcome();
    if (outcome.ok)
        adopt(outcome.list, QStringLiteral("已导入：%1").arg(outcome.summary()));
}

void ParticipantWindow::on_pushButton_clear_clicked()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, title, QStringLiteral("清空名单？\n\n之后只抽奖品，不再抽取中奖人；抽奖记录保留。"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        adopt(ParticipantList(), QStringLiteral("名单已清空。"));
}

void ParticipantWindow::on_pushButton_close_clicked()
{
    close();
}

bool ParticipantWindow::adopt(const ParticipantList &list, const QString &summary)
{
    QString reason;
    if (!list.save(listPath(), &reason)) {
        QMessageBox::warning(this, title,
                             QStringLiteral("名单未能保存，仍使用原来的名单。\n\n文件：%1\n原因：%2")
                                 .arg(NativePath::absolute(listPath()), reason));
        return false;
    }
    showList(list, summary);
    emit listChanged(m_list);
    return true;
}

void ParticipantWindow::showList(const ParticipantList &list, const QString &note)
{
    m_list = list;
    m_model->setList(list);
    ui->pushButton_clear->setEnabled(!list.isEmpty());
    QString text = list.isEmpty() ? QStringLiteral("没有名单：转盘只抽奖品。")
                                  : QStringLiteral("名单共 %1 人。").arg(list.people().size());
    if (!note.isEmpty())
        text += QLatin1Char(' ') + note;
    ui->label_count->setText(text);
}

void ParticipantWindow::setRule(bool ParticipantRules::*rule, bool on)
{
    ParticipantRules rules = m_rules;
    rules.*rule = on;
    QString reason;
    if (!rules.saveTo(m_file, &reason)) {
        QMessageBox::warning(this, title,
                             QStringLiteral("设置未能保存！\n\n文件：%1\n原因：%2").arg(NativePath::absolute(m_file.path()), reason));
        fillRules();
        return;
    }
    m_rules = rules;
    emit rulesChanged(m_rules);
}

void ParticipantWindow::fillRules()
{
    const QSignalBlocker quietRepeat(ui->checkBox_repeatWins);
    const QSignalBlocker quietEarlier(ui->checkBox_earlierWinnersOut);
    const QSignalBlocker quietMask(ui->checkBox_mask);
    ui->checkBox_repeatWins->setChecked(m_rules.repeatWins);
    ui->checkBox_earlierWinnersOut->setChecked(m_rules.earlierWinnersOut);
    ui->checkBox_mask->setChecked(m_rules.mask);
}
