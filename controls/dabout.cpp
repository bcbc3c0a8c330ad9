#include "controls/dabout.h"
#include "controls/controlslog.h"
#include "controls/titledbox.h"

#include <QDebug>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

DAbout::DAbout(QWidget *parent, const QString &text, const QString &title)
    : QDialog(parent), ui(new Ui)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DAbout"));
    resize(90, 34);
    QFont boxFont = font();
    boxFont.setPointSize(12);
    setFont(boxFont);

    ui->verticalLayout = new QVBoxLayout(this);
    ui->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui->textBrowser = new QLabel(this);
    ui->textBrowser->setObjectName(QStringLiteral("textBrowser"));
    // Shown as written: a "<" in a name must not turn the text into markup.
    ui->textBrowser->setTextFormat(Qt::PlainText);
    ui->verticalLayout->addWidget(ui->textBrowser);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    qCDebug(lcControls) << "DAbout::DAbout" << text << title;
    setWindowTitle(title);
    ui->textBrowser->setText(text);
    // As wide as its text needs, the box would be narrower than its title bar wants: the
    // window manager would show the title as "…". Kept by the layout, which also keeps the
    // box as wide as its text (a least width of the box's own would stop it doing that).
    ui->verticalLayout->addItem(new QSpacerItem(TitledBox::widthForTitle(*this), 0,
                                                QSizePolicy::Minimum, QSizePolicy::Fixed));
    ui->verticalLayout->setSizeConstraint(QLayout::SetMinimumSize);
}

DAbout::~DAbout()
{
    delete ui;
}

void showAbout(QWidget *parent, QString text, QString title)
{
    DAbout box(parent, text, title);
    box.exec();
}
