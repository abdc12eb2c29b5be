#pragma once

#include "upper/Anything.h"
