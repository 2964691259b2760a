#include "comparison/formchart.h"

namespace qv {

Formchart::Formchart(QWidget *parent) : QWidget(parent) {}

}  // namespace qv
