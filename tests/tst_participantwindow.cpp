// SPDX-License-Identifier: GPL-3.0-or-later
// The participants window driven as a host drives it: a workbook imported
// with its columns picked, pasted cells, a file that fails to import or a
// list that fails to save leaving the list as it was, the rules' boxes.
#include "modalhandler.h"
#include "participants/importdialog.h"
#include "participants/participantwindow.h"
#include "readonlyfolder.h"
#include "testfiles.h"
#include "testworkbook.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

Q_DECLARE_METATYPE(ParticipantList)
Q_DECLARE_METATYPE(ParticipantRules)

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// A workbook as a host brings one: the names in the second column, staff
// numbers in the third, on its one sheet.
bool writeStaffBook(const QString &path)
{
    return TestWorkbook::write(path, [](lxw_workbook *book) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, "员工");
        const char *rows[][3] = {{"部门", "姓名", "工号"}, {"市场部", "张三", nullptr}, {"研发部", "李四", nullptr},
                                 {"研发部", "张三", nullptr}};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (rows[r][c])
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c], nullptr);
            }
            if (r > 0)
                worksheet_write_number(sheet, lxw_row_t(r), 2, 1000 + r, nullptr);
        }
    });
}

QStringList rowsOf(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

template <typename T>
T *child(QWidget *in, const char *name)
{
    T *found = in->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Picks the entry at index of a closed combo box by keyboard, as a host
// would: Home, then Down index times.
void pick(QComboBox *combo, int index)
{
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

} // namespace

class ParticipantWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void workbookImportedWithItsColumnsPicked();
    void pastedCellsImported();
    void fileThatFailsLeavesTheList();
    void listThatFailsToSaveLeavesTheList();
    void rulesKeptInThePrizeFile();
    void standingsShownBesideEachPerson();

private:
    // A window over a folder of the test's own, its list read.
    std::unique_ptr<ParticipantWindow> window();
    // Waits in the modal import dialog for its read, then runs act on it.
    void inDialog(std::function<void(ImportDialog *)> act);

    std::unique_ptr<QTemporaryDir> m_dir;
    ModalHandler m_modals;
    bool m_dialogSeen = false;
};

void ParticipantWindowTest::initTestCase()
{
    qRegisterMetaType<ParticipantList>();
    qRegisterMetaType<ParticipantRules>();
}

void ParticipantWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogSeen = false;
}

void ParticipantWindowTest::cleanup()
{
    m_dir.reset();
}

std::unique_ptr<ParticipantWindow> ParticipantWindowTest::window()
{
    auto w = std::make_unique<ParticipantWindow>(PrizeFile(m_dir->filePath(QStringLiteral("peizhi.ini"))));
    w->show();
    if (!QTest::qWaitFor([&] { return w->isListRead(); }))
        qFatal("list never read");
    return w;
}

void ParticipantWindowTest::inDialog(std::function<void(ImportDialog *)> act)
{
    m_modals.arm([this, act](QWidget *modal) {
        auto *dialog = qobject_cast<ImportDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // A read that never ends leaves the dialog unseen, and the test fails.
        if (!QTest::qWaitFor([dialog] { return dialog->isRead() || !dialog->readError().isEmpty(); })) {
            dialog->reject();
            return;
        }
        m_dialogSeen = true;
        act(dialog);
        // An act that could not close it (确定 off, as for a file that did
        // not read) would leave the test waiting in the dialog for ever; it
        // goes, and the test's checks say what was wrong.
        if (dialog->isVisible())
            dialog->reject();
    });
}

void ParticipantWindowTest::workbookImportedWithItsColumnsPicked()
{
    const QString book = m_dir->filePath(QStringLiteral("员工名单.xlsx"));
    QVERIFY(writeStaffBook(book));
    const auto w = window();
    QVERIFY(w->list().isEmpty());
    QSignalSpy changed(w.get(), &ParticipantWindow::listChanged);
    QStringList preview;
    QString summary;
    inDialog([&](ImportDialog *d) {
        auto *name = child<QComboBox>(d, "comboBox_name");
        auto *detail = child<QComboBox>(d, "comboBox_detail");
        pick(name, 1);
        pick(detail, 3); // 无, A, B, C
        preview << name->currentText() << detail->currentText();
        summary = child<QLabel>(d, "label_summary")->text();
        QTest::mouseClick(child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    w->importFile(book);
    QVERIFY(m_dialogSeen);
    QCOMPARE(preview, QStringList({QStringLiteral("B 列：姓名"), QStringLiteral("C 列：工号")}));
    QCOMPARE(summary, QStringLiteral("共 3 人。"));

    const ParticipantList taken(QStringLiteral("工号"), {{QStringLiteral("张三"), QStringLiteral("1001")},
                                                        {QStringLiteral("李四"), QStringLiteral("1002")},
                                                        {QStringLiteral("张三"), QStringLiteral("1003")}});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ParticipantList>(), taken);
    QCOMPARE(w->list(), taken);
    QCOMPARE(rowsOf(child<QTableView>(w.get(), "tableView")->model()),
             QStringList({QStringLiteral("张三|1001|"), QStringLiteral("李四|1002|"), QStringLiteral("张三|1003|")}));
    QVERIFY(child<QLabel>(w.get(), "label_count")->text().contains(QStringLiteral("已导入：共 3 人")));
    ParticipantList saved;
    QVERIFY(ParticipantList::load(w->listPath(), &saved));
    QCOMPARE(saved, taken);

    // A new window over the folder shows the list kept.
    QCOMPARE(window()->list(), taken);
}

void ParticipantWindowTest::pastedCellsImported()
{
    const auto w = window();
    QSignalSpy changed(w.get(), &ParticipantWindow::listChanged);
    inDialog([](ImportDialog *d) {
        QTest::keyClick(child<QCheckBox>(d, "checkBox_header"), Qt::Key_Space); // no header in a copy
        pick(child<QComboBox>(d, "comboBox_detail"), 2);
        QTest::mouseClick(child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    w->importPasted(QStringLiteral("王五\t13812345678\r\n\r\n赵六\t13900001111\r\n"));
    QVERIFY(m_dialogSeen);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(w->list(), ParticipantList(QString(), {{QStringLiteral("王五"), QStringLiteral("13812345678")},
                                                    {QStringLiteral("赵六"), QStringLiteral("13900001111")}}));
    QVERIFY(child<QLabel>(w.get(), "label_count")->text().contains(QStringLiteral("跳过 1 行（空行 1）")));
}

void ParticipantWindowTest::fileThatFailsLeavesTheList()
{
    const ParticipantList before(QString(), {{QStringLiteral("张三"), QString()}});
    QVERIFY(before.save(ParticipantList::pathIn(m_dir->path())));
    const QByteArray bytes = TestFiles::read(ParticipantList::pathIn(m_dir->path()));
    const QString picture = m_dir->filePath(QStringLiteral("photo.xlsx"));
    QVERIFY(TestFiles::write(picture, QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) + QByteArray(100, 'x')));
    const auto w = window();
    QCOMPARE(w->list(), before);
    QSignalSpy changed(w.get(), &ParticipantWindow::listChanged);
    QString summary;
    bool okEnabled = true;
    inDialog([&](ImportDialog *d) {
        summary = child<QLabel>(d, "label_summary")->text();
        okEnabled = child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled();
        // Enter on a dialog whose 确定 is off takes nothing.
        QTest::keyClick(d, Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w->importFile(picture);
    QVERIFY(m_dialogSeen);
    QVERIFY2(summary.contains(QStringLiteral("改了扩展名")), qPrintable(summary));
    QVERIFY(!okEnabled);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(w->list(), before);
    QCOMPARE(TestFiles::read(ParticipantList::pathIn(m_dir->path())), bytes);
}

void ParticipantWindowTest::listThatFailsToSaveLeavesTheList()
{
    const QString csv = m_dir->filePath(QStringLiteral("new.csv"));
    QVERIFY(TestFiles::write(csv, utf8Bom + QStringLiteral("姓名\n李四\n").toUtf8()));
    const auto w = window();
    QSignalSpy changed(w.get(), &ParticipantWindow::listChanged);
    ModalSeen box;
    inDialog([&](ImportDialog *d) {
        m_modals.answerBox(&box, QMessageBox::Ok);
        QTest::mouseClick(child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    {
        const ReadOnlyFolder readOnly(m_dir->path());
        if (!readOnly.available())
            QSKIP("a folder cannot be made read-only for this process here");
        w->importFile(csv);
    }
    QVERIFY(m_dialogSeen);
    QVERIFY(box.seen);
    QVERIFY2(box.text.contains(QStringLiteral("名单未能保存，仍使用原来的名单")), qPrintable(box.text));
    QCOMPARE(changed.count(), 0);
    QVERIFY(w->list().isEmpty());
    QVERIFY(!QFile::exists(ParticipantList::pathIn(m_dir->path())));
}

void ParticipantWindowTest::rulesKeptInThePrizeFile()
{
    const auto w = window();
    QSignalSpy changed(w.get(), &ParticipantWindow::rulesChanged);
    auto *mask = child<QCheckBox>(w.get(), "checkBox_mask");
    QTest::mouseClick(mask, Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed.at(0).at(0).value<ParticipantRules>().mask);
    const QString ini = m_dir->filePath(QStringLiteral("peizhi.ini"));
    QCOMPARE(ParticipantRules::loadFrom(PrizeFile(ini)).mask, true);

    // A save that fails says so and the box goes back.
    auto *repeat = child<QCheckBox>(w.get(), "checkBox_repeatWins");
    ModalSeen box;
    {
        const ReadOnlyFolder readOnly(m_dir->path());
        if (!readOnly.available())
            QSKIP("a folder cannot be made read-only for this process here");
        m_modals.answerBox(&box, QMessageBox::Ok);
        QTest::mouseClick(repeat, Qt::LeftButton);
    }
    QVERIFY(box.seen);
    QVERIFY(box.text.contains(QStringLiteral("设置未能保存")));
    QVERIFY(!repeat->isChecked());
    QCOMPARE(changed.count(), 1);
    QVERIFY(!w->rules().repeatWins);
    QVERIFY(!ParticipantRules::loadFrom(PrizeFile(ini)).repeatWins);
}

void ParticipantWindowTest::standingsShownBesideEachPerson()
{
    QVERIFY(ParticipantList(QString(), {{QStringLiteral("张三"), QString()}, {QStringLiteral("李四"), QString()}})
                .save(ParticipantList::pathIn(m_dir->path())));
    const auto w = window();
    const QAbstractItemModel *model = child<QTableView>(w.get(), "tableView")->model();
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("中奖情况"));
    w->setStandings({QStringLiteral("一等奖"), QStringLiteral("未到场")});
    QCOMPARE(rowsOf(model), QStringList({QStringLiteral("张三|一等奖"), QStringLiteral("李四|未到场")}));
    // Fewer texts than people (a list replaced meanwhile) show nothing for the rest.
    w->setStandings({QStringLiteral("二等奖")});
    QCOMPARE(rowsOf(model), QStringList({QStringLiteral("张三|二等奖"), QStringLiteral("李四|")}));
}

QTEST_MAIN(ParticipantWindowTest)
#include "tst_participantwindow.moc"
