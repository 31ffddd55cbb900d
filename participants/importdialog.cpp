// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/importdialog.h"

#include "participants/delimitedtext.h"
#include "participants/listfilereader.h"
#include "ui_importdialog.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSignalBlocker>

ImportDialog::ImportDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::ImportDialog>())
{
    ui->setupUi(this);
    m_pool.setMaxThreadCount(1);
    ui->plainTextEdit_paste->hide();
    ui->label_sheet->hide();
    ui->comboBox_sheet->hide();
    connect(ui->checkBox_header, &QCheckBox::toggled, this, [this] { fillColumns(); });
    connect(ui->comboBox_name, QOverload<int>::of(&QComboBox::activated), this, [this] { showOutcome(); });
    connect(ui->comboBox_detail, QOverload<int>::of(&QComboBox::activated), this, [this] { showOutcome(); });
    showOutcome();
}

ImportDialog::~ImportDialog()
{
    OffThread::drop(m_reading);
    m_pool.clear();
    m_pool.waitForDone();
}

void ImportDialog::openFile(const QString &path)
{
    m_path = path;
    ui->label_source->setText(QStringLiteral("文件：%1").arg(QFileInfo(path).fileName()));
    ui->label_source->setToolTip(path);
    read(0);
}

void ImportDialog::openPasted(const QString &text)
{
    m_path.clear();
    ui->label_source->setText(QStringLiteral("把表格中的一列（或两列）粘贴到下面，或每行输入一个姓名："));
    ui->plainTextEdit_paste->show();
    ui->plainTextEdit_paste->setPlainText(text);
    on_plainTextEdit_paste_textChanged();
}

void ImportDialog::read(int sheet)
{
    m_table.reset();
    m_readError.clear();
    ui->label_summary->setText(QStringLiteral("正在读取…"));
    showOutcome();
    OffThread::drop(m_reading);
    m_reading = OffThread::run(
        m_pool, m_home,
        [path = m_path, sheet](const std::atomic<bool> &) {
            Read read;
            if (std::optional<CellTable> table = ListFileReader::read(path, sheet, &read.error))
                read.table = std::make_shared<const CellTable>(std::move(*table));
            return read;
        },
        [this](const Read &read) {
            m_reading.reset();
            take(read);
            emit readFinished();
        });
}

void ImportDialog::take(const Read &read)
{
    m_table = read.table;
    m_readError = read.error;
    const bool sheets = m_table && !m_table->sheetNames.isEmpty();
    ui->label_sheet->setVisible(sheets);
    ui->comboBox_sheet->setVisible(sheets);
    if (sheets) {
        const QSignalBlocker quiet(ui->comboBox_sheet);
        ui->comboBox_sheet->clear();
        ui->comboBox_sheet->addItems(m_table->sheetNames);
        ui->comboBox_sheet->setCurrentIndex(m_table->sheet);
    }
    fillColumns();
}

void ImportDialog::on_comboBox_sheet_activated(int index)
{
    if (!m_path.isEmpty())
        read(index);
}

void ImportDialog::on_plainTextEdit_paste_textChanged()
{
    Read read;
    if (std::optional<CellTable> table = DelimitedText::parseTabbed(ui->plainTextEdit_paste->toPlainText(), &read.error))
        read.table = std::make_shared<const CellTable>(std::move(*table));
    take(read);
}

void ImportDialog::fillColumns()
{
    const int name = std::max(ui->comboBox_name->currentIndex(), 0);
    const int detail = ui->comboBox_detail->currentIndex();
    ui->comboBox_name->clear();
    ui->comboBox_detail->clear();
    ui->comboBox_detail->addItem(QStringLiteral("无"));
    if (m_table) {
        const bool header = ui->checkBox_header->isChecked();
        for (int c = 0; c < m_table->columnCount(); ++c) {
            const QString label = ListImport::columnName(*m_table, c, header);
            ui->comboBox_name->addItem(label);
            ui->comboBox_detail->addItem(label);
        }
        ui->comboBox_name->setCurrentIndex(std::min(name, ui->comboBox_name->count() - 1));
        ui->comboBox_detail->setCurrentIndex(detail < 0 || detail >= ui->comboBox_detail->count() ? 0 : detail);
    }
    showOutcome();
}

void ImportDialog::showOutcome()
{
    ui->tableWidget_preview->clear();
    ui->tableWidget_preview->setRowCount(0);
    ui->tableWidget_preview->setColumnCount(0);
    m_outcome = ListImport::Outcome();
    if (m_table) {
        const int columns = m_table->columnCount();
        const int rows = int(std::min<std::size_t>(m_table->rows.size(), previewRows));
        ui->tableWidget_preview->setColumnCount(columns);
        ui->tableWidget_preview->setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            const CellTable::Row &row = m_table->rows[std::size_t(r)];
            for (std::size_t c = 0; c < row.size(); ++c)
                ui->tableWidget_preview->setItem(r, int(c), new QTableWidgetItem(ListImport::oneLine(row[c].text)));
        }
        for (int c = 0; c < columns; ++c)
            ui->tableWidget_preview->setHorizontalHeaderItem(c, new QTableWidgetItem(ListImport::columnName(*m_table, c, false)));
        ListImport::Choice choice;
        choice.nameColumn = ui->comboBox_name->currentIndex();
        choice.detailColumn = ui->comboBox_detail->currentIndex() - 1;
        choice.headerRow = ui->checkBox_header->isChecked();
        m_outcome = ListImport::take(*m_table, choice);
        ui->label_summary->setText(m_outcome.summary());
    } else if (!m_readError.isEmpty()) {
        ui->label_summary->setText(QStringLiteral("无法导入：%1").arg(m_readError));
    }
    const bool problem = m_table ? !m_outcome.ok : !m_readError.isEmpty();
    ui->label_summary->setStyleSheet(problem ? QStringLiteral("color: rgb(200, 0, 0);") : QString());
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(m_outcome.ok);
}
