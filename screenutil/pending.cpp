// Stand-ins for screen utilities not written yet; each goes when its real
// module arrives.
#include "screenutil/screenutil.h"

void drawbox(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void out_upperline(int16_t, int16_t, int16_t, int16_t) {}
void out_lowerline(int16_t, int16_t, int16_t, int16_t) {}
void in_upperline(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void in_lowerline(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void shadow_box(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void box1(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void box2(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void box3(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void NoticeBox(uint8_t*) {}

void PutGDF(int16_t, int16_t, uint8_t*, uint8_t, uint8_t*, uint8_t) {}
void SPutGDF(uint8_t*, uint8_t*) {}

int16_t ListMenu(int16_t, int16_t, uint8_t**, int16_t) { return -1; }
