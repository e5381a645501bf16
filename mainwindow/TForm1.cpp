/*
 * Searches the driver catalogue and opens what it finds. The constructor builds the controls, the
 * connection, the queries and the grid, converts the catalogue and opens the connection, then
 * starts the skin. Button2, or Enter in Edit1, trims the query, runs RunDriverSearch through
 * ADOQuery1 and ADOQuery2, and shows the count. sEdit1 carries status text and the connection's
 * notices. The grid's current record reaches DBEdit1 to DBEdit3 through DataSource1. Buttons and
 * grid clicks open its addresses or offer a web search when its os field is empty.
 */
#include "TForm1.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "dialogs/Dialogs.h"
#include "forms/AccessibleWindow.h"
#include "forms/BusyCursor.h"
#include "forms/CommonLook.h"
#include "forms/ConversionProgressDialog.h"
#include "forms/GuardedHandlers.h"
#include "forms/ShowModal.h"
#include "shell/Endpoints.h"
#include "shell/OpenInShell.h"
#include "shell/WebAddress.h"
#include "skin/Artwork.h"
#include "skin/SkinManager.h"
#include "stores/DriverCatalogue.h"
#include "stores/JetCatalogueConversion.h"
#include "widgets/DataSource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <limits>

using namespace quarrow;

TForm1* Form1 = nullptr;

namespace {

const QString kChooseDriver = QStringLiteral("Выберите в таблице драйвер ,а за тем качать !!!");
const QString kEnterQuery = QStringLiteral("Внимание ! Введите поисковый запрос !");
const QString kNothingFound =
    QStringLiteral("Драйвер не найден измените поисковый запрос, либо сообщите в службу поддержки");
const QString kNotFoundCaption = QStringLiteral("ДРАЙВЕР НЕ НАЙДЕН !");
// offerCatalogueSearch acts only when this OK/Cancel question is answered with OK.
constexpr int kQuestionFlags = MB_OKCANCEL | MB_ICONQUESTION;

// Message lines are split by a bare carriage return; only the operating system line in
// DBGrid1DblClick uses CR LF.
const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
const QString Quote = QStringLiteral("\"");

// Column titles are bold with a fixed pitch requested; each column picks its own size.
QFont titleFont(int pointSize) {
    QFont font(QStringLiteral("MS Sans Serif"), pointSize, QFont::Bold);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    DeclareAccessibleWindow(this);
    setupUi(this);
    Image1->setPixmap(MakerLogo());
    QApplication::setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(889, 554);
    setWindowOpacity(1.0);
    Label1->setText(HomeHost().toLower());
    // Raising the limit above QLineEdit's default of 32767 characters keeps a long pasted query
    // whole.
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    declareColours();
    declareDataComponents();
    declareGrid();
    connectHandlers();
    DBGrid1->setFocus();

    // The catalogue connection is declared open: it opens while the window is
    // created, and a failure is reported without stopping the creation.
    guarded([this] {
        // The conversion comes before open because it may close ADOConnection1 through its
        // callback.
        convertJetCatalogue();
        ADOConnection1->open();
    });
    // FormCreate is guarded separately, so the skin still starts when the conversion or the open
    // fails.
    guarded([this] { FormCreate(); });
}

void TForm1::declareColours() {
    ShowAsAddressLabel(Label1);

    QPalette messages = sEdit1->palette();
    messages.setColor(QPalette::Text, palette().color(QPalette::Link));
    sEdit1->setPalette(messages);

    QPalette fast = Button9->palette();
    fast.setColor(QPalette::ButtonText, QColor(0, 255, 0));
    Button9->setPalette(fast);

    ShowAsRaisedPanels({sPanel1, sPanel2, sPanel3, sPanel4, sPanel5, sPanel6, sPanel7});
}

void TForm1::declareDataComponents() {
    ADOConnection1 = new Connection(MainCatalogueConnectionString(), this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    ADOConnection1->setMode(ShareMode::DenyNone);
    ADOConnection1->setSlowWorkHandler(ShowBusyCursor);
    // The connection's notices go straight into the sEdit1 status line.
    connect(ADOConnection1, &Connection::noticed, sEdit1, &QLineEdit::setText);
    ADOQuery1 = new Query(ADOConnection1, QStringLiteral("ADOQuery1"), this);
    ADOQuery1->setSelect(QStringLiteral("table_1"));
    ADOQuery2 = new Query(ADOConnection1, QStringLiteral("ADOQuery2"), this);
    DataSource1 = new DataSource(ADOQuery1, QStringLiteral("DataSource1"), this);
    sSkinManager1 = new TsSkinManager(this);
    sSkinProvider1 = new TsSkinProvider(this);

    // The three edits show the current record's url, Наименование and URLdr fields. Button1,
    // Button9 and the details message read them there, not from the query.
    DBEdit1->bind(DataSource1, QStringLiteral("url"));
    DBEdit2->bind(DataSource1, QStringLiteral("Наименование"));
    DBEdit3->bind(DataSource1, QStringLiteral("URLdr"));
}

void TForm1::declareGrid() {
    QFont gridFont(QStringLiteral("MS Sans Serif"), 10);
    DBGrid1->setFont(gridFont);
    DBGrid1->setDataSource(DataSource1);
    // Widths are in pixels. Only the os column gets its own Arial 10 font, under a larger title.
    DBGrid1->setColumns({
        {QStringLiteral("Устройство"), QStringLiteral("Устройство"), 101, titleFont(9), {}},
        {QStringLiteral("Наименование"), QStringLiteral("Наименование"), 174, titleFont(9), {}},
        {QStringLiteral("os"), QStringLiteral("os"), 277, titleFont(10),
         QFont(QStringLiteral("Arial"), 10)},
        {QStringLiteral("Размер"), QStringLiteral("Размер"), 109, titleFont(8), {}},
        {QStringLiteral("Версия"), QStringLiteral("Версия"), 80, titleFont(9), {}},
    });
}

void TForm1::connectHandlers() {
    ConnectClicked(Button1, this, &TForm1::Button1Click);
    ConnectClicked(Button2, this, &TForm1::Button2Click);
    ConnectClicked(Button3, this, &TForm1::Button3Click);
    ConnectClicked(Button5, this, &TForm1::Button5Click);
    ConnectClicked(Button6, this, &TForm1::Button6Click);
    ConnectClicked(Button7, this, &TForm1::Button7Click);
    ConnectClicked(Button8, this, &TForm1::Button8Click);
    ConnectClicked(Button9, this, &TForm1::Button9Click);
    ConnectClicked(sButton1, this, &TForm1::sButton1Click);
    ConnectClicked(sButton2, this, &TForm1::sButton2Click);
    // Grid clicks and key presses go through guarded just as the buttons do.
    connect(DBGrid1, &DBGrid::cellClick, this, GuardedSlot(this, &TForm1::DBGrid1CellClick));
    connect(DBGrid1, &DBGrid::dblClick, this, GuardedSlot(this, &TForm1::DBGrid1DblClick));
    connect(DBGrid1, &DBGrid::keyPress, this,
            [this](QChar key) { guarded([&] { DBGrid1KeyPress(key); }); });
    // Edit1's key presses reach eventFilter before the edit sees them.
    Edit1->installEventFilter(this);
    OnLeftClick(Label1, [this] { Label1Click(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only keys that give exactly one character reach Edit1KeyPress; arrows, modifiers and
        // multi-character text go on to the edit unchanged.
        if (text.size() != 1) return false;
        QChar key = text.front();
        bool consumed = false;
        guarded([&] {
            try {
                Edit1KeyPress(key);
            } catch (const EAbort&) {
                // A silent abort also swallows the key that started it.
                consumed = true;
                // The rethrow lets guarded deal with the abort as it does everywhere else.
                throw;
            }
        });
        // The key is swallowed after a silent abort, or when the handler set it to a null
        // character. After a search that finishes normally, Enter still reaches the edit.
        return consumed || key.isNull();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormCreate() {
    sSkinManager1->setActive(true);
    QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // The skin folder is the program's folder with a trailing native separator, so C:\Prog becomes
    // C:\Prog\.
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    sSkinManager1->setSkinDirectory(folder);
    sSkinManager1->setSkinName(QStringLiteral("Shine"));
}

void TForm1::Button2Click() {
    // The status line first shows the hint to pick a driver; the empty-query and not-found
    // messages replace it.
    sEdit1->setText(kChooseDriver);
    if (Edit1->text().isEmpty()) {
        sEdit1->setText(kEnterQuery);
        Edit1->setFocus();
        // SilentAbort has to leave by throwing, since the search below must not run on an empty
        // query. When the search was started from Edit1, the Enter key is swallowed too.
        SilentAbort();
    }
    // The trimmed text is written back, so the edit shows exactly what was searched.
    Edit1->setText(TrimControlCharacters(Edit1->text()));
    const BusyScope busy;
    QFont gridFont = DBGrid1->font();
    gridFont.setFamily(QStringLiteral("Arial"));
    DBGrid1->setFont(gridFont);
    DBGrid1->setFocus();

    // The conversion runs before each search, and the search can only go ahead after it.
    convertJetCatalogue();
    const qint64 found = RunDriverSearch(*ADOConnection1, *ADOQuery1, *ADOQuery2, Edit1->text());

    sLabel3->setText(QString::number(found));
    sLabel3->adjustSize();
    // The not-found message depends on the label reading exactly "0", which happens only when
    // found is zero.
    if (sLabel3->text() == u"0") sEdit1->setText(kNothingFound);
}

void TForm1::convertJetCatalogue() {
    ConversionProgressDialog progress(this);
    // The conversion gets the connection string, a progress reporter and a callback that closes
    // ADOConnection1. Any text it returns is shown in the status line.
    const QString done = ConvertJetCatalogueBeforeOpening(
        ADOConnection1->connectionString(), ConvertedCatalogue::Drivers, progress.reporter(),
        [this] { ADOConnection1->close(); });
    if (!done.isEmpty()) sEdit1->setText(done);
}

void TForm1::Edit1KeyPress(QChar& key) {
    // Enter in the query edit searches as Button2 does; in the grid it opens the current driver's
    // page.
    if (key == u'\r') Button2Click();
}

void TForm1::DBGrid1KeyPress(QChar& key) {
    if (key == u'\r') Button1Click();
}

void TForm1::Button1Click() {
    const QString url = DBEdit1->text();
    if (!url.isEmpty()) {
        OpenCatalogueAddress(QStringLiteral("http://") + url);
    } else {
        ShowPlainMessage(QStringLiteral("Нет ссылки на драйвер !"));
    }
}

void TForm1::Button9Click() {
    const QString direct = DBEdit3->text();
    if (!direct.isEmpty()) {
        OpenCatalogueAddress(direct);
        return;
    }
    // This question names the current record's driver, but OK searches the site for Edit1's query,
    // not for that name.
    const QString question =
        QStringLiteral("ИЗВИНИТЕ, ПОКА ДРАЙВЕРА ") + Quote + QStringLiteral(" - ") +
        DBEdit2->text() + Quote + QStringLiteral(" НЕТ В  БАЗЕ :( ") + CR + CR +
        QStringLiteral("РЕШЕНИЕ ПРОБЛЕМЫ:") + CR + CR +
        QStringLiteral("1.ПРОВЕРИТЬ - ВЫДЕЛЕН ЛИ ДРАЙВЕР В ТАБЛИЦЕ РЕЗУЛЬТАТОВ ?") + CR +
        QStringLiteral("2.ПОПРОБУЙТЕ ЩЕЛКНУТЬ (МЕДЛЕННЫЙ) ВАРИАНТ ! ") + CR +
        QStringLiteral("3.ОБНОВИТЕ БАЗУ ДАННЫХ !") + CR + CR +
        QStringLiteral(" Поискать на сайте: ") + CatalogueAddress() + QStringLiteral(" ???");
    offerCatalogueSearch(question);
}

// fromDoubleClick changes only a leading space before "Поискать"; the rest of the text is the
// same.
QString TForm1::notFoundQuestion(bool fromDoubleClick) const {
    const QString searched = Edit1->text();
    return QStringLiteral("ИЗВИНИТЕ,  ДРАЙВЕР ") + Quote + searched + Quote +
           QStringLiteral(" НЕ НАЙДЕН :( ") + CR + CR + QStringLiteral("РЕШЕНИЕ ПРОБЛЕМЫ:") + CR +
           CR + QStringLiteral("1.ИЗМИНИТЕ ПОИСКОВЫЙ ЗАПРОС ! ") + CR +
           QStringLiteral("2.ОБНОВИТЕ БАЗУ ДАННЫХ !") + CR + CR +
           (fromDoubleClick ? QStringLiteral(" Поискать ") : QStringLiteral("Поискать ")) + Quote +
           searched + Quote + QStringLiteral(" на сайте: ") + CatalogueAddress() +
           QStringLiteral(" ???");
}

void TForm1::offerCatalogueSearch(const QString& question) {
    if (AppMessageBox(question, kNotFoundCaption, kQuestionFlags) == IDOK) {
        OpenInShell(WithQueryText(CatalogueSearchUrl(), Edit1->text()));
    }
}

void TForm1::DBGrid1CellClick() {
    // A click on a record whose os field is empty offers the web search; a record with os does
    // nothing.
    if (!ADOQuery1->fieldByName(QStringLiteral("os")).isEmpty()) return;
    offerCatalogueSearch(notFoundQuestion(false));
}

void TForm1::DBGrid1DblClick() {
    if (ADOQuery1->fieldByName(QStringLiteral("os")).isEmpty()) {
        offerCatalogueSearch(notFoundQuestion(true));
        return;
    }
    QString details = QStringLiteral("ОБЩАЯ ИНФОРМАЦИЯ ! ") + CR + CR;
    // The second to fifth fields of the current record are read by position, while the name comes
    // from DBEdit2.
    details += QStringLiteral("Устройство - ") + ADOQuery1->field(1) + CR;
    details += QStringLiteral("Наименование - ") + DBEdit2->text() + CR;
    details += QStringLiteral("Операционная система - ") + CRLF + ADOQuery1->field(2) + CRLF;
    details += QStringLiteral("Размер - ") + ADOQuery1->field(3) + CR;
    details += QStringLiteral("Версия - ") + ADOQuery1->field(4);
    ShowPlainMessage(details);
}

void TForm1::Button5Click() {
    if (!Edit1->text().isEmpty()) {
        OpenInShell(WithQueryText(CatalogueSearchUrl(), Edit1->text()));
    } else {
        sEdit1->setText(kEnterQuery);
    }
    Edit1->setFocus();
    // Both branches end with SilentAbort after the focus goes back to Edit1.
    SilentAbort();
}

void TForm1::sButton1Click() { OpenInShell(SiteSearchUrl()); }
void TForm1::sButton2Click() { OpenInShell(SupportPageUrl()); }
void TForm1::Label1Click() { OpenInShell(HomePageUrl()); }
void TForm1::Button6Click() {
    // Button6 opens the device manager script when the desktop runs it, and otherwise shows the
    // device list window.
    if (DesktopRunsDeviceManagerScript()) {
        OpenInShell(DeviceManagerScript());
    } else {
        // shownWindows_ holds the other windows that these buttons show.
        ShowModal(shownWindows_.deviceList);
    }
}
void TForm1::Button3Click() { ShowModal(shownWindows_.about); }
void TForm1::Button7Click() { ShowModal(shownWindows_.vendors); }
void TForm1::Button8Click() { ShowModal(shownWindows_.devices); }
