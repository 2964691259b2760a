#include "comparison/formxddb.h"

namespace qv {

Formxddb::Formxddb(QWidget *parent) : QWidget(parent) {}

}  // namespace qv
