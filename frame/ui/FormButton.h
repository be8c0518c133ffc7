#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace corvelane {

// A form's push button under the object name tests and the layout store find it by. It never
// takes Return for itself, so Return in a field does not press it.
QPushButton* formButton(const QString& objectName, const QString& caption, QWidget* parent);

} // namespace corvelane
