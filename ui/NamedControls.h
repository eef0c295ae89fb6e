// Creating the main window's controls under their design names; shared by the window's units.
#pragma once

#include <QFrame>
#include <QRect>
#include <QString>

#include "ui/Controls.h"
#include "ui/Fonts.h"

/// Gives the widget its design name as its object name, and returns it.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// An opaque panel at its place.
inline QFrame* NewPanel(QWidget* parent, const char* name, QRect geometry) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setGeometry(geometry);
    // Opaque, so that the plot panel lying behind the calculator column stays hidden.
    panel->setAutoFillBackground(true);
    return panel;
}

/// An edit box at its place, in the edit boxes' "Arial" 16 px.
inline EditBox* NewEdit(QWidget* parent, const char* name, QRect geometry) {
    auto* edit = Named(new EditBox(parent), name);
    edit->setGeometry(geometry);
    edit->setFont(DesignFont(QStringLiteral("Arial"), 16));
    return edit;
}
