#include "notices/notices.h"
