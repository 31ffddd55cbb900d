// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/recordwindow.h"

#include "draw/prizedraw.h"
#include "draw/recordmodel.h"
#include "platform/nativepath.h"
#include "ui_recordwindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QShowEvent>
#include <QTableView>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// Columns fit the header and the rows at the top (the newest, with the
// longest numbers), not every row: 200 rows take some 2 ms, the 100 000 of
// a long night would take about a second.
constexpr int fittedRows = 200;

} // namespace

RecordWindow::RecordWindow(PrizeDraw &draw, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::RecordWindow>()), m_draw(draw)
{
    ui->setupUi(this);
    m_rows = new RecordModel(this);
    QTableView *table = ui->tableView_draws;
    table->setModel(m_rows);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setResizeContentsPrecision(fittedRows);
    table->verticalHeader()->hide();
    m_pool.setMaxThreadCount(1);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &RecordWindow::fitColumns);
    connect(m_rows, &QAbstractItemModel::columnsInserted, this, &RecordWindow::fitColumns);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &RecordWindow::widenColumns);
    // The export the button asked for is told in a box, not waited for.
    connect(this, &RecordWindow::exported, this, [this](bool ok, const QString &words) {
        if (!std::exchange(m_exportAsked, false))
            return;
        auto *box = new QMessageBox(ok ? QMessageBox::Information : QMessageBox::Warning,
                                    QStringLiteral("导出中奖名单"), words, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    connect(&m_draw, &PrizeDraw::changed, this, [this] {
        if (isVisible())
            showRecord();
    });
}

// An export on its way is finished: the operator asked for the file.
RecordWindow::~RecordWindow()
{
    m_pool.waitForDone();
}

void RecordWindow::showEvent(QShowEvent *event)
{
    showRecord(); // what changed while hidden
    m_draw.recheck();
    QWidget::showEvent(event);
}

void RecordWindow::showRecord()
{
    const DrawRecord::State &record = m_draw.record();
    const QString file = NativePath::absolute(m_draw.recordPath());
    if (!m_draw.recording())
        ui->label_chain->setText(QStringLiteral("未记录：在“抽奖规则”中设定数量、权重或打开记录后，每次抽奖都会记录。"));
    else if (!record.exists && m_draw.unwritten().empty())
        ui->label_chain->setText(QStringLiteral("还没有抽奖记录。"));
    else
        ui->label_chain->setText(record.exists ? DrawRecord::chainInWords(record) : QString());
    if (!m_draw.unwritten().empty())
        ui->label_chain->setText(ui->label_chain->text() + (record.exists ? QStringLiteral("；") : QString())
                                 + QStringLiteral("%1 次抽奖未写入记录（已计入），磁盘可以写入后自动补写")
                                       .arg(m_draw.unwritten().size()));
    ui->label_file->setText(QStringLiteral("记录文件：") + file);
    ui->pushButton_openFolder->setEnabled(record.exists);
    m_rows->follow(record, m_draw.unwritten());
    ui->pushButton_void->setEnabled(record.lastDraw().has_value() && !m_draw.writing());
}

// The last column takes what room is left.
void RecordWindow::fitColumns()
{
    placeWinnerColumn();
    for (int column = 0; column < m_rows->columnCount(); ++column)
        if (column != RecordModel::NoteColumn)
            ui->tableView_draws->resizeColumnToContents(column);
}

// 中奖人 beside the prize, the note last, where it takes the room left.
void RecordWindow::placeWinnerColumn()
{
    if (!m_rows->hasWinners())
        return;
    QHeaderView *header = ui->tableView_draws->horizontalHeader();
    const int at = header->visualIndex(RecordModel::PrizeColumn) + 1;
    if (header->visualIndex(RecordModel::WinnerColumn) != at)
        header->moveSection(header->visualIndex(RecordModel::WinnerColumn), at);
}

// A new row may need more room (a number with one more digit); the widths
// never shrink under the operator's eyes.
void RecordWindow::widenColumns(const QModelIndex &, int first, int last)
{
    last = std::min(last, first + fittedRows - 1);
    QTableView *table = ui->tableView_draws;
    const int grid = table->showGrid() ? 1 : 0;
    for (int column = 0; column < m_rows->columnCount(); ++column) {
        if (column == RecordModel::NoteColumn)
            continue;
        int width = table->columnWidth(column);
        for (int row = first; row <= last; ++row)
            width = std::max(width, table->sizeHintForIndex(m_rows->index(row, column)).width() + grid);
        if (width != table->columnWidth(column))
            table->setColumnWidth(column, width);
    }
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
    // The text was trimmed, so a reason of blanks alone counts as none.
    if (reason.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("作废上一次"), QStringLiteral("请先填写作废原因。"));
        return;
    }
    // No is the default button, so a stray Enter voids nothing. Name and reason go in with one
    // arg() call, which keeps a % in the name from being filled with the reason.
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("作废上一次"),
        QStringLiteral("作废第 %1 次抽奖（奖项%2 %3）？\n\n原因：%4\n\n这个奖品回到剩余数量中；记录只会追加一行，不会删除。")
            .arg(last->number)
            .arg(last->prize + 1)
            .arg(last->name, reason),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Cleared so that this reason is not carried over to the next void.
    ui->lineEdit_reason->clear();
    m_draw.voidLastDraw(reason);
}

void RecordWindow::on_pushButton_export_clicked()
{
    if (m_exporting)
        return;
    QMessageBox which(QMessageBox::Question, QStringLiteral("导出中奖名单"), QStringLiteral("导出哪些中奖人？"),
                      QMessageBox::Cancel, this);
    QPushButton *thisRound = which.addButton(QStringLiteral("本轮"), QMessageBox::AcceptRole);
    QPushButton *everyRound = which.addButton(QStringLiteral("所有轮次"), QMessageBox::AcceptRole);
    which.setDefaultButton(thisRound);
    which.exec();
    if (which.clickedButton() != thisRound && which.clickedButton() != everyRound)
        return;
    const QString xlsx = QStringLiteral("Excel 工作簿 (*.xlsx)");
    const QString csv = QStringLiteral("CSV UTF-8 (*.csv)");
    QString filter = xlsx;
    const QString folder = QFileInfo(m_draw.recordPath()).absolutePath();
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出中奖名单"),
                                                QDir(folder).filePath(QStringLiteral("中奖名单.xlsx")),
                                                xlsx + QStringLiteral(";;") + csv, &filter);
    if (path.isEmpty())
        return;
    const WinnerExport::Format format = filter == csv ? WinnerExport::Format::Csv : WinnerExport::Format::Xlsx;
    const QString suffix = format == WinnerExport::Format::Csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    m_exportAsked = true;
    exportWinners(path, format, which.clickedButton() == everyRound);
}

void RecordWindow::exportWinners(const QString &path, WinnerExport::Format format, bool everyRound)
{
    if (m_exporting)
        return;
    m_exporting = OffThread::run(
        m_pool, m_home,
        [record = m_draw.recordPath(), header = m_draw.participants().detailHeader(), path, format,
         everyRound](const std::atomic<bool> &) {
            const WinnerExport list(DrawRecord(record).rounds(), everyRound, header);
            QString error;
            if (!list.save(path, format, &error))
                return std::make_pair(false, error);
            const auto standing = std::count_if(list.rows().begin(), list.rows().end(),
                                                [](const WinnerExport::Row &row) { return !row.voided; });
            return std::make_pair(true, QStringLiteral("已导出 %1 次抽奖的中奖名单（作废 %2 次）：\n%3")
                                            .arg(standing)
                                            .arg(list.voids().size())
                                            .arg(NativePath::absolute(path)));
        },
        [this](const std::pair<bool, QString> &result) {
            m_exporting.reset();
            emit exported(result.first, result.second);
        });
}

void RecordWindow::on_pushButton_close_clicked()
{
    close();
}
