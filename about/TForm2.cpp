/*
 * Shows the About window: a fixed-size, fixed-position window whose controls and data components
 * are built in buildContents, and whose contents are refreshed on every show the program itself
 * asks for. Each such show refills the credits memo and converts a Jet catalogue where needed. It
 * then opens the connection and a one-row query, and the bound DBEdit1 displays that row's ver
 * field. Closing is refused except while sButton1Click runs, which sets closingFromOk_ around its
 * call to close().
 */
#include "TForm2.h"

#include "AboutText.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "dialogs/Dialogs.h"
#include "forms/AccessibleWindow.h"
#include "forms/BusyCursor.h"
#include "forms/CommonLook.h"
#include "forms/ConversionProgressDialog.h"
#include "forms/GuardedHandlers.h"
#include "shell/Endpoints.h"
#include "shell/OpenInShell.h"
#include "stores/DriverCatalogue.h"
#include "stores/JetCatalogueConversion.h"
#include "widgets/DataSource.h"

#include <QCloseEvent>
#include <QTextBlock>
#include <QTextCursor>

using namespace quarrow;

TForm2* Form2 = nullptr;

namespace {
// Used by the constructor and again on each requested show, so the window always reappears at this
// point even after being dragged elsewhere.
const QPoint kDeclaredPosition(474, 243);
}

TForm2::TForm2(QWidget* parent) : DeferredWindow(parent) {
    DeclareAccessibleWindow(this);
    setObjectName(QStringLiteral("Form2"));
    // A title bar without any button: only OK closes the window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(500, 382);
    move(kDeclaredPosition);
}

void TForm2::buildContents() {
    setupUi(this);
    Label1->setText(HomeHost().toUpper());
    declareLook();
    declareDataComponents();
    ConnectClicked(sButton1, this, &TForm2::sButton1Click);
    OnLeftClick(Label1, [this] { Label1Click(); });
}

void TForm2::declareLook() {
    ShowAsAddressLabel(Label1);
    ShowAsRaisedPanels({sPanel2});

    QPalette memoColours = memo->palette();
    memoColours.setColor(QPalette::Base, QColor(197, 207, 235));
    memoColours.setColor(QPalette::Text, Qt::black);
    memo->setPalette(memoColours);
    QTextOption centred = memo->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    memo->document()->setDefaultTextOption(centred);

    // The version box sits on the memo's first line and must look like part
    // of the group box, not like a box of its own.
    QPalette version = DBEdit1->palette();
    version.setColor(QPalette::Base, GroupBox3->palette().color(QPalette::Window));
    DBEdit1->setPalette(version);
    DBEdit1->setAutoFillBackground(true);
    // raise() stacks DBEdit1 above the memo it overlaps, so the memo does not paint over it.
    DBEdit1->raise();
}

void TForm2::declareDataComponents() {
    ADOConnection1 = new Connection(AboutCatalogueConnectionString(), this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    ADOConnection1->setMode(ShareMode::DenyNone);
    ADOConnection1->setSlowWorkHandler(ShowBusyCursor);
    connect(ADOConnection1, &Connection::noticed, this, &ShowPlainMessage);
    ADOQuery1 = new Query(ADOConnection1, QStringLiteral("ADOQuery1"), this);
    // The window shows the first row's version; reading on would only cost.
    ADOQuery1->setMaxRows(1);
    DataSource1 = new DataSource(ADOQuery1, QStringLiteral("DataSource1"), this);
    DBEdit1->bind(DataSource1, QStringLiteral("ver"));
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only a show called by the program reloads and repositions.
    if (event->spontaneous()) return;
    move(kDeclaredPosition);
    sButton1->setFocus();
    // An error here is shown in the error box and the window opens anyway.
    guarded([this] { FormShow(); });
}

void TForm2::closeEvent(QCloseEvent* event) {
    if (closingFromOk_) {
        QWidget::closeEvent(event);
    } else {
        // Ignoring the event keeps the window open against any close that did not come from OK,
        // such as one sent by the window system.
        event->ignore();
    }
}

void TForm2::FormShow() {
    memo->setPlainText(AboutTextLines().join(u'\n'));
    const BusyScope busy;
    convertJetCatalogue();
    ADOConnection1->open();
    ADOQuery1->clearSql();
    ADOQuery1->addSql(QStringLiteral("SELECT * FROM table_1 "));
    ADOQuery1->open();
}

void TForm2::convertJetCatalogue() {
    ConversionProgressDialog progress(this);
    // On later shows the connection is still open from the previous show, so the callback closes
    // it before conversion touches the file. An empty result means there is nothing to report.
    const QString done = ConvertJetCatalogueBeforeOpening(
        ADOConnection1->connectionString(), ConvertedCatalogue::Drivers, progress.reporter(),
        [this] { ADOConnection1->close(); });
    if (!done.isEmpty()) ShowPlainMessage(done);
}

void TForm2::Label1Click() { OpenInShell(HomePageUrl()); }

void TForm2::sButton1Click() {
    closingFromOk_ = true;
    // closeEvent runs inside close(), so it sees the flag set; resetting it afterwards makes other
    // close attempts be ignored again.
    close();
    closingFromOk_ = false;
}
