// Screen utilities: bevelled boxes, the notice box, palette fades, pictures
// from picture files and the pop-up list menu.
#pragma once

#include <cstdint>

// Boxes and the notice box.
void drawbox(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color);
void out_upperline(int16_t px1, int16_t py1, int16_t px2, int16_t py2);
void out_lowerline(int16_t px1, int16_t py1, int16_t px2, int16_t py2);
void in_upperline(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t w);
void in_lowerline(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t w);
void shadow_box(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t sdcol, int16_t sd);
void box1(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color, int16_t w);
void box2(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color);
void box3(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color, int16_t w);
void NoticeBox(uint8_t* str);

// Palette fades.
void Fade_Out();
void Fade_In();
void White_Out();
void hite_In();
void Fade(uint8_t* red, uint8_t* green, uint8_t* blue, char mode);
void White(uint8_t* red, uint8_t* green, uint8_t* blue, char mode);
void LoadRGB(uint8_t* red, uint8_t* green, uint8_t* blue);
void SetRGB(uint8_t* red, uint8_t* green, uint8_t* blue);
void SetInRate(int16_t time);
void SetOutRate(int16_t time);
void WaitVerticalRetrace();

// Pictures and palettes from files.
void PutGDF(int16_t x, int16_t y, uint8_t* name, uint8_t num, uint8_t* palname, uint8_t count);
void SPutGDF(uint8_t* name, uint8_t* pal);

// The pop-up list menu.
int16_t ListMenu(int16_t x, int16_t y, uint8_t** list, int16_t max);
