#include "ExtWrongType.h"
