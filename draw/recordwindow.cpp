// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/recordwindow.h"

#include "draw/prizedraw.h"
#include "ui_recordwindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QShowEvent>
#include <QUrl>

#include <set>

namespace {

QString kindInWords(DrawRecord::Kind kind)
{
    return kind == DrawRecord::Kind::Void ? QStringLiteral("作废") : QStringLiteral("抽奖");
}

} // namespace

RecordWindow::RecordWindow(PrizeDraw &draw, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::RecordWindow>()), m_draw(draw)
{
    ui->setupUi(this);
    ui->tableWidget_draws->setColumnCount(6);
    ui->tableWidget_draws->setHorizontalHeaderLabels({ QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("类型"),
                                                       QStringLiteral("奖品"), QStringLiteral("剩余"),
                                                       QStringLiteral("说明") });
    ui->tableWidget_draws->horizontalHeader()->setStretchLastSection(true);
    ui->tableWidget_draws->verticalHeader()->hide();
    connect(&m_draw, &PrizeDraw::changed, this, &RecordWindow::showRecord);
    showRecord();
}

RecordWindow::~RecordWindow() = default;

void RecordWindow::showEvent(QShowEvent *event)
{
    m_draw.recheck();
    QWidget::showEvent(event);
}

void RecordWindow::showRecord()
{
    const DrawRecord::State &record = m_draw.record();
    const QString file = QDir::toNativeSeparators(QFileInfo(m_draw.recordPath()).absoluteFilePath());
    if (!m_draw.rules().recording())
        ui->label_chain->setText(QStringLiteral("未记录：在“抽奖规则”中设定数量、权重或打开记录后，每次抽奖都会记录。"));
    else if (!record.exists)
        ui->label_chain->setText(QStringLiteral("还没有抽奖记录。"));
    else
        ui->label_chain->setText(DrawRecord::chainInWords(record));
    ui->label_file->setText(QStringLiteral("记录文件：") + file);
    ui->pushButton_openFolder->setEnabled(record.exists);

    std::set<int> voided;
    for (const DrawRecord::Entry &e : record.round)
        if (e.kind == DrawRecord::Kind::Void)
            voided.insert(e.voided);
    QTableWidget *table = ui->tableWidget_draws;
    table->setRowCount(int(record.round.size()));
    int row = 0;
    for (auto it = record.round.rbegin(); it != record.round.rend(); ++it, ++row) {
        const DrawRecord::Entry &e = *it;
        const QString note = e.kind == DrawRecord::Kind::Void ? QStringLiteral("作废第 %1 次：%2").arg(e.voided).arg(e.reason)
            : voided.count(e.number)                          ? QStringLiteral("已作废")
                                                              : e.reason;
        const QStringList cells { QString::number(e.number), e.time.left(19),
                                  kindInWords(e.kind), QStringLiteral("奖项%1 %2").arg(e.prize + 1).arg(e.name),
                                  e.left ? QString::number(*e.left) : QStringLiteral("不限"), note };
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // The last column takes what room is left.
    for (int column = 0; column + 1 < table->columnCount(); ++column)
        table->resizeColumnToContents(column);
    ui->pushButton_void->setEnabled(record.lastDraw().has_value() && !m_draw.writing());
}

void RecordWindow::on_pushButton_openFolder_clicked()
{
    const QString folder = QFileInfo(m_draw.recordPath()).absolutePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return;
    // No file manager answered: the path, to find it by hand.
    QMessageBox::information(this, QStringLiteral("打开所在文件夹"),
                             QStringLiteral("没有能打开文件夹的程序。抽奖记录在：\n%1").arg(QDir::toNativeSeparators(folder)));
}

void RecordWindow::on_pushButton_void_clicked()
{
    const std::optional<DrawRecord::Entry> last = m_draw.record().lastDraw();
    const QString reason = ui->lineEdit_reason->text().trimmed();
    if (!last)
        return;
    if (reason.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("作废上一次"), QStringLiteral("请先填写作废原因。"));
        return;
    }
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("作废上一次"),
        QStringLiteral("作废第 %1 次抽奖（奖项%2 %3）？\n\n原因：%4\n\n这个奖品回到剩余数量中；记录只会追加一行，不会删除。")
            .arg(last->number)
            .arg(last->prize + 1)
            .arg(last->name, reason),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    ui->lineEdit_reason->clear();
    m_draw.voidLastDraw(reason);
}

void RecordWindow::on_pushButton_close_clicked()
{
    close();
}
