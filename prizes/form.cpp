#include "prizes/form.h"

#include "productinfo.h"
#include "resources/stylesheets.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int windowWidth = 480;
constexpr int windowHeight = 336;
// Object-name numbers of the first row; each row takes the next layout
// number and the next two label numbers.
constexpr int firstRowLayoutNumber = 9;
constexpr int firstRowLabelNumber = 17;

// Row k's editors and chooser carry the row number and then the column
// number: "lineEdit01", "lineEdit02", "toolButton01", "lineEdit11"...
QString rowObjectName(const char *kind, int k, int column)
{
    return QLatin1String(kind) + QString::number(k) + QString::number(column);
}

const char *const backgroundImage = "://9.png";

const char *const prizeLabelTexts[PrizeTable::prizeCount] = {
    QT_TRANSLATE_NOOP("Form", "奖项一名称："), QT_TRANSLATE_NOOP("Form", "奖项二名称："),
    QT_TRANSLATE_NOOP("Form", "奖项三名称："), QT_TRANSLATE_NOOP("Form", "奖项四名称："),
    QT_TRANSLATE_NOOP("Form", "奖项五名称："), QT_TRANSLATE_NOOP("Form", "奖项六名称："),
    QT_TRANSLATE_NOOP("Form", "奖项七名称："), QT_TRANSLATE_NOOP("Form", "奖项八名称："),
};

} // namespace

Form::Form(QWidget *parent, const PrizeFile &file)
    : QWidget(parent)
    , m_file(file)
    , m_initialFileLocation(QFileInfo(file.path()).absoluteFilePath())
{
    setupUi();
    setFixedSize(windowWidth, windowHeight);
    setWindowTitle(productTitle());
    m_table.fontSize = PrizeTable::defaultFontSize;
    setupFontSizeEditor();
}

void Form::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Form"));
    resize(windowWidth, windowHeight);

    pushButton_save = new QPushButton(this);
    pushButton_save->setObjectName(QStringLiteral("pushButton_save"));
    pushButton_save->setGeometry(QRect(398, 308, 75, 26));
    pushButton_save->setStyleSheet(StyleSheets::button());

    layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(QRect(9, 8, 463, 268));
    verticalLayout_2 = new QVBoxLayout(layoutWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        createRow(k);

    createBottomWidgets();
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void Form::createRow(int k)
{
    PrizeRow &row = m_rows[k];
    const int labelNumber = firstRowLabelNumber + 2 * k;

    row.layout = new QHBoxLayout();
    row.layout->setObjectName(QStringLiteral("horizontalLayout_%1").arg(firstRowLayoutNumber + k));
    row.nameLabel = new QLabel(layoutWidget);
    row.nameLabel->setObjectName(QStringLiteral("label_%1").arg(labelNumber));
    row.nameEdit = new QLineEdit(layoutWidget);
    row.nameEdit->setObjectName(rowObjectName("lineEdit", k, 1));
    row.pathLabel = new QLabel(layoutWidget);
    row.pathLabel->setObjectName(QStringLiteral("label_%1").arg(labelNumber + 1));
    row.pictureEdit = new QLineEdit(layoutWidget);
    row.pictureEdit->setObjectName(rowObjectName("lineEdit", k, 2));
    row.chooser = new QToolButton(layoutWidget);
    row.chooser->setObjectName(rowObjectName("toolButton", k, 1));
    row.chooser->setStyleSheet(StyleSheets::toolButton());

    const std::array<QWidget *, 5> leftToRight{row.nameLabel, row.nameEdit, row.pathLabel, row.pictureEdit,
                                               row.chooser};
    for (QWidget *w : leftToRight)
        row.layout->addWidget(w);
    verticalLayout_2->addLayout(row.layout);
}

void Form::createBottomWidgets()
{
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(10, 310, 381, 21));
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    policy.setHeightForWidth(label->sizePolicy().hasHeightForWidth());
    label->setSizePolicy(policy);
    label->setStyleSheet(StyleSheets::label());
    label->setFrameShape(QFrame::NoFrame);
    label->setFrameShadow(QFrame::Plain);
    label->setTextFormat(Qt::AutoText);
    label->setAlignment(Qt::AlignCenter);

    label_33 = new QLabel(this);
    label_33->setObjectName(QStringLiteral("label_33"));
    label_33->setGeometry(QRect(330, 277, 61, 26));

    lineEdit_fontSize = new QLineEdit(this);
    lineEdit_fontSize->setObjectName(QStringLiteral("lineEdit_fontSize"));
    lineEdit_fontSize->setGeometry(QRect(391, 280, 81, 20));
}

void Form::retranslateUi()
{
    setWindowTitle(tr("Form"));
    pushButton_save->setText(tr("保存"));
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        m_rows[k].nameLabel->setText(tr(prizeLabelTexts[k]));
        m_rows[k].pathLabel->setText(tr("  图片路径："));
        m_rows[k].chooser->setText(tr("..."));
    }
    label->setText(tr("<html><head/><body><p>如需定做软件，请联系作者！QQ：%1</p></body></html>")
                       .arg(QLatin1String(contactNumber)));
    label_33->setText(tr("字体大小："));
    lineEdit_fontSize->setText(tr("16"));
}

void Form::setupFontSizeEditor()
{
    // At most two digits may be typed; empty or one digit stays possible and
    // is saved as it stands.
    auto *validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{2}")), this);
    lineEdit_fontSize->setValidator(validator);
    lineEdit_fontSize->setAlignment(Qt::AlignCenter);
}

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
    lineEdit_fontSize->setText(QString::number(m_table.fontSize));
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
    prizes.fontSize = PrizeFile::parseFontSize(lineEdit_fontSize->text());
    return prizes;
}

void Form::on_pushButton_save_clicked()
{
    QString reason;
    if (!savePrizes(editorPrizes(), lineEdit_fontSize->text(), &reason)) {
        // The table, the editors and the file on disk stay as they were, so
        // the operator can mend the cause and save again.
        reportSaveFailure(reason);
        return;
    }
    // The editors are not refilled: they keep empty texts even where the
    // table now holds defaults.
    loadPrizes();
    confirmSaved();
    close();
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

const QImage &Form::scaledBackground()
{
    // The window has a fixed size, so the image is decoded and scaled once.
    if (m_scaledSize != size()) {
        if (m_background.isNull())
            m_background.load(QString::fromLatin1(backgroundImage));
        m_scaledBackground = m_background.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_scaledSize = size();
    }
    return m_scaledBackground;
}

void Form::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, scaledBackground());
}
