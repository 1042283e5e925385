#include "qtapplication/tests/GuiFixture.h"
