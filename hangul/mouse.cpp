// The guard that keeps a mouse cursor out of the area one drawing step
// touches. The cursor itself belongs to a mouse module that installs the
// hooks and sets _mouhiddenlevel to 0; without one the guard never runs.
#include "hangul/hangul.h"

int16_t _mouhiddenlevel = -1;
int16_t _mouautohidden;
int16_t _mouhidarea0[5];
int16_t _moureentrancecnt;
int16_t _moufrozenlevel;
int16_t _mouinhidarea;
int16_t (*_mou__checkinhidarea0p)();
int16_t (*_mou__checkinhidareap)();
void (*_mou__hidep)();
void (*_mou__showp)();

int16_t mou__entry(int16_t x, int16_t y, int16_t w, int16_t h) {
    if (_mouhiddenlevel != 0) return 0;
    _mouautohidden = 1;
    // A plain EGA cannot read its registers back, so a cursor drawn in the
    // middle of a step would spoil it anywhere on the screen.
    if (_isega) {
        x = 0;
        y = 0;
        w = _pxwidth;
        h = _pyheight;
    }
    if (_mouhidarea0[0]) _moureentrancecnt++;
    _mouhidarea0[0] = 1;
    _mouhidarea0[1] = x;
    _mouhidarea0[2] = y;
    _mouhidarea0[3] = int16_t(x + w - 1);
    _mouhidarea0[4] = int16_t(y + h - 1);
    _moufrozenlevel--;
    if (_mouinhidarea == 0) {
        _mouinhidarea = _mou__checkinhidarea0p ? _mou__checkinhidarea0p() : 0;
        if (_mouinhidarea && _mou__hidep) _mou__hidep();
    }
    if (_moufrozenlevel < 0) _moufrozenlevel++;
    return 0;
}

int16_t mou__exit() {
    if (_mouhiddenlevel != 0) return 0;
    if (!_mouhidarea0[0]) _moureentrancecnt++;
    _mouhidarea0[0] = 0;
    _moufrozenlevel--;
    if (_mouinhidarea) {
        _mouinhidarea = _mou__checkinhidareap ? _mou__checkinhidareap() : 0;
        if (_mouinhidarea == 0 && _mou__showp) _mou__showp();
    }
    if (_moufrozenlevel < 0) _moufrozenlevel++;
    _mouautohidden = 0;
    return 0;
}
