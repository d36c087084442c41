// Stand-ins for screen utilities not written yet; each goes when its real
// module arrives.
#include "screenutil/screenutil.h"



