/*
 * Creates a named push button with autoDefault turned off, so a dialog never treats it as the
 * default button for Return.
 */
#include "frame/ui/FormButton.h"

#include <QPushButton>

namespace corvelane {

QPushButton* formButton(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

} // namespace corvelane
