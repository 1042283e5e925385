// All of the math types and their operations.
#pragma once

#include "platform/gmtl/AxisAngle.h"
#include "platform/gmtl/EulerAngle.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/Output.h"
#include "platform/gmtl/Point.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/QuatOps.h"
#include "platform/gmtl/Vec.h"
#include "platform/gmtl/VecBase.h"
#include "platform/gmtl/VecOps.h"
#include "platform/gmtl/Xforms.h"
