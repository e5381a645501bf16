#include "ThirdParty.h"

#include <QHash>
#include <QLatin1String>
#include <QStringList>

namespace quarrow {

namespace {

// The standard control classes that the skin paints with a section of its
// own although they name none, as Qt classes separated by CR LF. A class
// matches only itself, never a class derived from it. Panels, bitmap
// buttons and the data-aware lookups and trees of other libraries have no Qt
// class of their own here: our panels are frames that name their section,
// and a push button carries its glyph itself.
struct ThirdPartyList {
    QLatin1String qtClasses;
    QLatin1String section;
};

constexpr ThirdPartyList kThirdParty[] = {
    {QLatin1String(
         "QLineEdit\r\nQTextEdit\r\nQPlainTextEdit\r\nQTextBrowser\r\nQKeySequenceEdit\r\n"
         "QListWidget\r\nQDateTimeEdit\r\nQDateEdit\r\nQTimeEdit\r\nquarrow::DBEdit"),
     QLatin1String("EDIT")},
    {QLatin1String("QPushButton"), QLatin1String("BUTTON")},
    {QLatin1String("QCheckBox\r\nQRadioButton"), QLatin1String("CHECKBOX")},
    {QLatin1String("QGroupBox"), QLatin1String("GROUPBOX")},
    {QLatin1String("QListView"), QLatin1String("EDIT")},
    {QLatin1String("QTableView\r\nQTableWidget\r\nquarrow::DBGrid\r\nquarrow::EditableDBGrid"),
     QLatin1String("EDIT")},
    {QLatin1String("QTreeView\r\nQTreeWidget"), QLatin1String("EDIT")},
    {QLatin1String("QComboBox\r\nQFontComboBox"), QLatin1String("EDIT")},
};

QHash<QString, QString> sectionsByQtClass() {
    QHash<QString, QString> sections;
    for (const ThirdPartyList& list : kThirdParty) {
        const QStringList classes =
            QString(list.qtClasses).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString& name : classes) sections.insert(name, QString(list.section));
    }
    return sections;
}

}  // namespace

QString ThirdPartySection(const char* className) {
    static const QHash<QString, QString> sections = sectionsByQtClass();
    return sections.value(QString::fromLatin1(className));
}

}  // namespace quarrow
