#include "notices/student_report.h"
