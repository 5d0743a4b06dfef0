#pragma once
#include "_orbilo.h"
#include <stdlib.h>
