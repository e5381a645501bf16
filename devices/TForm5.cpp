/*
 * Lists the devices present on this computer in a grid and names them from the catalogue. The
 * constructor makes the connection, query and model. buildContents sets up the controls, and the
 * grid meets its model at its first showing. Each show the program asks for runs FormShow, which
 * calls readDevices_ and fills the model twice: first with codes and drivers alone, then with the
 * catalogue's names. The current row decides whether Button1 is enabled. A double click, Enter or
 * Button1 hands the row's code or driver text to the callbacks in actions_.
 */
#include "TForm5.h"

#include "DeviceCatalogueConversion.h"
#include "DeviceListModel.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "forms/AccessibleWindow.h"
#include "forms/BusyCursor.h"
#include "forms/CommonLook.h"
#include "forms/GuardedHandlers.h"
#include "hardware/PresentDevices.h"
#include "shell/Endpoints.h"
#include "shell/OpenInShell.h"
#include "stores/DeviceCatalogue.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace quarrow;

TForm5* Form5 = nullptr;

// readDevices_ starts as ReadPresentDevices, and setDeviceReader can replace it before the window
// is shown.
TForm5::TForm5(QWidget* parent) : DeferredWindow(parent), readDevices_(ReadPresentDevices) {
    DeclareAccessibleWindow(this);
    setObjectName(QStringLiteral("Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(785, 555);
    // Over the unknown-device window, which it is often opened from.
    move(311, 125);
    // The data components are made here rather than in buildContents, so they exist before any
    // control does.
    ADOConnection1 = new Connection(DeviceListConnectionString(), this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    ADOQuery1 = new Query(ADOConnection1, QStringLiteral("ADOQuery1"), this);
    Grid1Model = new DeviceListModel(this);
    Grid1Model->setObjectName(QStringLiteral("Grid1Model"));
    Grid1Model->setTitleFont(QFont(QStringLiteral("MS Sans Serif"), 8, QFont::Bold));
}

void TForm5::buildContents() {
    setupUi(this);
    Label1->setText(HomeHost());
    declareLook();
    declareGrid();
    connectHandlers();
    Grid1->setFocus();
}

void TForm5::declareLook() {
    // The unknown-device window's blue-grey, dark enough to read on the
    // plain window as well as on the skin's panels.
    SetTextColour({sLabel1, sLabel2, sLabel3, sLabel4}, QColor(52, 66, 107));
    ShowAsAddressLabel(Label1);
    ShowAsRaisedPanels({sPanel1, sPanel2, sPanel4, sPanel5});
}

void TForm5::declareGrid() {
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setTabKeyNavigation(false);
    Grid1->setWordWrap(false);
    Grid1->verticalHeader()->hide();
    Grid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are one text line plus 6 pixels high; a 13-pixel font gives 19-pixel rows.
    Grid1->verticalHeader()->setDefaultSectionSize(Grid1->fontMetrics().height() + 6);
    Grid1->horizontalHeader()->setHighlightSections(false);
    Grid1->horizontalHeader()->setStretchLastSection(true);
}

void TForm5::attachGrid() {
    Grid1->setModel(Grid1Model);
    // setModel gives the view a new selection model, so currentChanged can only be connected after
    // it; connected earlier, it would be tied to the selection model that setModel replaces.
    connect(Grid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TForm5::followCurrentRow);
    // The longest code whole, also in bold; the names take what is left
    // beside the drivers.
    QFont bold = Grid1->font();
    bold.setBold(true);
    const int idWidth = QFontMetrics(bold).horizontalAdvance(
        QStringLiteral("PCI\\VEN_10DE&DEV_0D57&SUBSYS_04011043"));
    // The ID column is the bold width of the sample code plus 12 pixels of margin.
    Grid1->setColumnWidth(DeviceListModel::IdColumn, idWidth + 12);
    Grid1->setColumnWidth(DeviceListModel::NameColumn, 320);
}

void TForm5::connectHandlers() {
    ConnectClicked(Button1, this, &TForm5::Button1Click);
    // A model reset runs followCurrentRow again, so Button1 matches the rows the model now holds.
    connect(Grid1Model, &QAbstractItemModel::modelReset, this, &TForm5::followCurrentRow);
    // Key presses arrive at the view, but mouse double clicks arrive at its viewport, so the
    // filter watches both.
    Grid1->installEventFilter(this);
    Grid1->viewport()->installEventFilter(this);
    OnLeftClick(Label1, [this] { Label1Click(); });
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid1 && event->type() == QEvent::KeyPress) {
        bool taken = false;
        // taken stays false unless Grid1KeyDown returns normally, and then the view handles the
        // key itself.
        guarded([&] { taken = Grid1KeyDown(*static_cast<QKeyEvent*>(event)); });
        return taken;
    }
    if (watched == Grid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a device, never on the empty space below the rows.
        const QModelIndex cell =
            Grid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A double click on empty space goes on to the view's own handling.
        if (!cell.isValid()) return false;
        // The clicked cell becomes current first because Grid1DblClick reads the current row, not
        // the click position.
        Grid1->setCurrentIndex(cell);
        guarded([this] { Grid1DblClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm5::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example a restore from minimised, so only
    // a show the program asks for reads the devices again.
    if (event->spontaneous()) return;
    // The grid meets its model at the first showing: a table view's set-up
    // and its measuring of text are start-up time that no one waits for.
    if (Grid1->model() != Grid1Model) attachGrid();
    Grid1->setFocus();
    // An error here is shown in the error box and the window opens anyway.
    guarded([this] { FormShow(); });
}

void TForm5::FormShow() {
    // Many devices take a moment to read; the busy cursor shows at once.
    const BusyScope busy;
    ShowBusyCursor();
    const HardwareScan scan = readDevices_();
    // The codes and drivers show even when the catalogue cannot name them.
    showDevices(scan, nullptr);
    ConvertJetDeviceCatalogue(this, *ADOConnection1);
    const QHash<QString, QString> texts =
        DeviceTextsByCode(*ADOConnection1, *ADOQuery1, CatalogueCodes(scan.devices));
    showDevices(scan, &texts);
}

void TForm5::showDevices(const HardwareScan& scan, const QHash<QString, QString>* catalogueTexts) {
    Grid1Model->setRows(MakeDeviceListRows(scan.devices, catalogueTexts));
    const auto withoutDriver =
        std::count_if(scan.devices.begin(), scan.devices.end(),
                      [](const HardwareDevice& d) { return !d.hasDriver(); });
    // 42 devices, 3 of them without a driver and 2 skipped, read "42, без драйвера: 3, не
    // прочитано: 2"; the skipped part is left out when the count is zero.
    QString count = QString::number(scan.devices.size()) + QStringLiteral(", без драйвера: ") +
                    QString::number(withoutDriver);
    if (scan.skipped > 0) {
        count += QStringLiteral(", не прочитано: ") + QString::number(scan.skipped);
    }
    sLabel3->setText(count);
    // The label takes the width of its text and keeps its height, so a longer count is not
    // clipped.
    sLabel3->resize(sLabel3->sizeHint().width(), sLabel3->height());
    // Making the first row current gives Enter and Button1 a device at once. An empty list leaves
    // no current row, and currentDevice then returns null.
    if (Grid1Model->rowCount() > 0) Grid1->setCurrentIndex(Grid1Model->index(0, 0));
}

const DeviceListRow* TForm5::currentDevice() const {
    const QModelIndex current = Grid1->currentIndex();
    if (!current.isValid()) return nullptr;
    // The view shows Grid1Model directly, so the current row number is an index into its rows().
    return &Grid1Model->rows().at(current.row());
}

void TForm5::followCurrentRow() {
    const DeviceListRow* device = currentDevice();
    // This is the same test that Button1Click repeats before it acts.
    Button1->setEnabled(device != nullptr && !device->driverSearchText.isEmpty());
}

void TForm5::Grid1DblClick() {
    const DeviceListRow* device = currentDevice();
    // Both callbacks may be unset, and then a double click does nothing.
    if (device != nullptr && actions_.searchDeviceCode) {
        actions_.searchDeviceCode(device->searchCode);
    }
}

bool TForm5::Grid1KeyDown(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        Grid1DblClick();
        return true;
    }
    // Copy is matched by the platform's standard key sequence. The key is taken even without a
    // current device, so the view's own copy never runs.
    if (key.matches(QKeySequence::Copy)) {
        if (const DeviceListRow* device = currentDevice()) {
            QApplication::clipboard()->setText(device->id);
        }
        return true;
    }
    return false;
}

void TForm5::Button1Click() {
    const DeviceListRow* device = currentDevice();
    // The enabled test is repeated because Button1Click is public and can be called whatever the
    // button's state.
    if (device == nullptr || device->driverSearchText.isEmpty() || !actions_.searchDrivers) return;
    actions_.searchDrivers(device->driverSearchText);
}

void TForm5::Label1Click() { OpenInShell(HomePageUrl()); }
