// SPDX-License-Identifier: GPL-3.0-or-later
#include "prizes/form.h"

#include "productinfo.h"
#include "resources/stylesheets.h"
#include "ui_form.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

Form::Form(QWidget *parent, const PrizeFile &file)
    : QWidget(parent)
    , ui(std::make_unique<Ui::Form>())
    , m_file(file)
    , m_initialFileLocation(QFileInfo(file.path()).absoluteFilePath())
{
    ui->setupUi(this);
    m_rows = { {
        { ui->lineEdit01, ui->lineEdit02 },
        { ui->lineEdit11, ui->lineEdit12 },
        { ui->lineEdit21, ui->lineEdit22 },
        { ui->lineEdit31, ui->lineEdit32 },
        { ui->lineEdit41, ui->lineEdit42 },
        { ui->lineEdit51, ui->lineEdit52 },
        { ui->lineEdit61, ui->lineEdit62 },
        { ui->lineEdit71, ui->lineEdit72 },
    } };

    // The style text lives in StyleSheets alone, which the main window shares.
    ui->pushButton_save->setStyleSheet(StyleSheets::button());
    ui->pushButton_rules->setStyleSheet(StyleSheets::button());
    // Outside the keyboard's round of the window's own widgets, which stays as
    // it was; the wheel's right-click menu opens the rules too.
    ui->pushButton_rules->setFocusPolicy(Qt::NoFocus);
    for (QToolButton *chooser : { ui->toolButton01, ui->toolButton11, ui->toolButton21, ui->toolButton31,
                                  ui->toolButton41, ui->toolButton51, ui->toolButton61, ui->toolButton71 })
        chooser->setStyleSheet(StyleSheets::toolButton());
    ui->label->setStyleSheet(StyleSheets::label());
    // The contact number is chosen when the program is built, so the advert
    // cannot be written out in the Designer file.
    ui->label->setText(tr("<html><head/><body><p>如需定做软件，请联系作者！QQ：%1</p></body></html>")
                           .arg(QLatin1String(contactNumber)));

    // At most two digits may be typed; empty or one digit stays possible and
    // is saved as it stands.
    ui->lineEdit_fontSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{2}")), this));

    setWindowTitle(productTitle());
    // The prize rows and the widgets below them are placed for this one size.
    setFixedSize(size());
}

Form::~Form() = default;

void Form::loadPrizes()
{
    m_table = m_file.load();
}

bool Form::savePrizes(const PrizeTable &prizes, const QString &fontSizeText, QString *error)
{
    return m_file.save(prizes, fontSizeText, error);
}

void Form::fillEditors()
{
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        m_rows[k].nameEdit->setText(m_table.prizes[k].name);
        m_rows[k].pictureEdit->setText(m_table.prizes[k].picture);
    }
    ui->lineEdit_fontSize->setText(QString::number(m_table.fontSize));
}

QString Form::choosePicture()
{
    return QFileDialog::getOpenFileName(this, tr("Open Image"), QStringLiteral("."), tr("Image Files(*.jpg *.png)"));
}

void Form::choosePictureForRow(int k)
{
    // A cancelled dialog gives the empty text and so clears the row.
    m_rows[k].pictureEdit->setText(choosePicture());
}

void Form::on_toolButton01_clicked() { choosePictureForRow(0); }
void Form::on_toolButton11_clicked() { choosePictureForRow(1); }
void Form::on_toolButton21_clicked() { choosePictureForRow(2); }
void Form::on_toolButton31_clicked() { choosePictureForRow(3); }
void Form::on_toolButton41_clicked() { choosePictureForRow(4); }
void Form::on_toolButton51_clicked() { choosePictureForRow(5); }
void Form::on_toolButton61_clicked() { choosePictureForRow(6); }
void Form::on_toolButton71_clicked() { choosePictureForRow(7); }

PrizeTable Form::editorPrizes() const
{
    PrizeTable prizes;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        prizes.prizes[k].name = m_rows[k].nameEdit->text();
        prizes.prizes[k].picture = m_rows[k].pictureEdit->text();
    }
    prizes.fontSize = PrizeFile::parseFontSize(ui->lineEdit_fontSize->text());
    return prizes;
}

void Form::on_pushButton_save_clicked()
{
    QString reason;
    if (!savePrizes(editorPrizes(), ui->lineEdit_fontSize->text(), &reason)) {
        // The table, the editors and the file on disk stay as they were, so
        // the operator can mend the cause and save again.
        reportSaveFailure(reason);
        return;
    }
    // The editors are not refilled: they keep empty texts even where the
    // table now holds defaults.
    loadPrizes();
    emit prizesSaved();
    confirmSaved();
    close();
}

void Form::on_pushButton_rules_clicked()
{
    emit rulesRequested();
}

void Form::confirmSaved()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("保存："), QStringLiteral("信息已保存！"),
                    QMessageBox::Yes);
    box.setDefaultButton(QMessageBox::Yes);
    box.exec();
}

void Form::reportSaveFailure(const QString &reason)
{
    const QString text = QStringLiteral("信息未能保存！\n\n文件：%1\n原因：%2\n\n"
                                        "已输入的内容仍保留在设置窗口中，原有文件（如有）未被改动。"
                                        "请排除问题后再次点击“保存”。")
                             .arg(prizeFileLocation(), reason);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("保存失败："), text, QMessageBox::Yes);
    box.setDefaultButton(QMessageBox::Yes);
    box.exec();
}

QString Form::prizeFileLocation() const
{
    // Once the working folder has been removed the system can no longer
    // name it, and the relative path would tell the operator nothing.
    const QString now = QFileInfo(m_file.path()).absoluteFilePath();
    return QFileInfo(now).isAbsolute() ? now : m_initialFileLocation;
}

void Form::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background.size() != size())
        m_background = BuiltinImages::scaled(BuiltinImages::Background, size());
    painter.drawImage(0, 0, m_background);
}
