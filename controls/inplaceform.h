#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QString>
#include <QStyle>
#include <QTabWidget>

// A form gives a scroll area its contents, and a tab widget or a page stack its pages, made
// without a parent and then moved in: under a style sheet that styles every widget of them
// a second time as they join the styled tree (each widget's own sheet parsed again), and
// a page shown as it is added is polished before it moves and again after. Such a part of
// a form is a form of its own instead, filled in place: its root is made inside its
// container, named as the form names it (a style sheet may select on that name), and added
// while it is empty, which styles nothing twice.

// A group box works out its frame from its style as it is made, before its form gives it its
// sheet, and keeps that frame until its style changes: each in the part works it out again.
inline void frameGroupBoxes(QWidget *part)
{
    for (QGroupBox *box : part->findChildren<QGroupBox *>()) {
        box->style()->polish(box); // drops the rules the box was made with
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(box, &change);
    }
}

// The area polished its scroll bars as it was made, before its form gave it its sheet: they
// take it now.
inline void polishBarsAgain(QScrollArea *area)
{
    for (QWidget *bar : {static_cast<QWidget *>(area->horizontalScrollBar()),
                         static_cast<QWidget *>(area->verticalScrollBar())}) {
        bar->style()->unpolish(bar);
        bar->style()->polish(bar);
    }
}

// Fills the area with the form, then gives the area its contents (which shows and polishes
// them), as the form would.
template <class Form> void fillInPlace(QScrollArea *area, const char *name, Form &form)
{
    auto *contents = new QWidget(area->viewport());
    contents->setObjectName(QString::fromLatin1(name));
    form.setupUi(contents);
    frameGroupBoxes(contents);
    area->setWidget(contents);
    polishBarsAgain(area);
}

// Gives the area its contents while they are empty, then fills them: nothing of them is
// polished before it is first shown (the mixer page's rows, whose strips take their looks
// after they are made).
template <class Form> void fillInPlaceUnshown(QScrollArea *area, const char *name, Form &form)
{
    auto *contents = new QWidget(area->viewport());
    contents->setObjectName(QString::fromLatin1(name));
    area->setWidget(contents);
    form.setupUi(contents);
    frameGroupBoxes(contents);
    polishBarsAgain(area);
}

// Adds the form as the tabs' next page, with its title.
template <class Form>
QWidget *addTabInPlace(QTabWidget *tabs, const char *name, const QString &title, Form &form)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(QString::fromLatin1(name));
    tabs->addTab(page, title);
    form.setupUi(page);
    frameGroupBoxes(page);
    return page;
}

// Adds the form as the stack's next page.
template <class Form> QWidget *addPageInPlace(QStackedWidget *stack, const char *name, Form &form)
{
    auto *page = new QWidget(stack);
    page->setObjectName(QString::fromLatin1(name));
    stack->addWidget(page);
    form.setupUi(page);
    frameGroupBoxes(page);
    return page;
}
