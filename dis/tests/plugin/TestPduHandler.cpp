#include "TestPduHandler.h"
