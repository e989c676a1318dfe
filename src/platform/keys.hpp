// keys.hpp: the keys, event types and activation states as the game numbers them: SDL 1.2's
// numbers on the Linux desktop, which recordings hold. Every platform's queue hands its events
// out in these numbers (the browser's translates its own), and the game compares with these
// names, never with the SDL header's, whose values differ from one SDL to another.
#pragma once

namespace cirkulon {

// Event types: what SDL_Event's type holds.
constexpr int kEventActive = 1; // the window gained or lost the focus, or was iconified
constexpr int kEventKeyDown = 2;
constexpr int kEventKeyUp = 3;
constexpr int kEventMouseMotion = 4;
constexpr int kEventButtonDown = 5;
constexpr int kEventButtonUp = 6;
constexpr int kEventQuit = 12; // the window was closed
constexpr int kEventResize = 16;
constexpr int kEventExpose = 17; // the window must be drawn again
constexpr int kEventUser = 24;   // the platform's own (below)
constexpr int kEventTypes = 32;  // every type is below this

// What an activation is about: its state's bits.
constexpr int kActiveMouseFocus = 0x01;
constexpr int kActiveInputFocus = 0x02;
constexpr int kActiveShown = 0x04; // not iconified

// A user event's code: a recording given to the browser's page, to be played back; the
// platform names its file.
constexpr int kUserPlayFile = 1;

// Mouse buttons, and a key or button's state in its event.
constexpr int kButtonLeft = 1;
constexpr int kReleased = 0;
constexpr int kPressed = 1;

// Keys: what a key event's keysym.sym holds. Those below 128 are their ASCII characters.
constexpr int kKeyUnknown = 0;
constexpr int kKeyReturn = 13;
constexpr int kKeyPause = 19;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyD = 'd';
constexpr int kKeyF = 'f';
constexpr int kKeyG = 'g';
constexpr int kKeyH = 'h';
constexpr int kKeyM = 'm';
constexpr int kKeyP = 'p';
constexpr int kKeyKeypad0 = 256; // up to 9 at 265
constexpr int kKeyKeypadPeriod = 266;
constexpr int kKeyKeypadDivide = 267;
constexpr int kKeyKeypadMultiply = 268;
constexpr int kKeyKeypadMinus = 269;
constexpr int kKeyKeypadPlus = 270;
constexpr int kKeyKeypadEnter = 271;
constexpr int kKeyKeypadEquals = 272;
constexpr int kKeyUp = 273;
constexpr int kKeyDown = 274;
constexpr int kKeyRight = 275;
constexpr int kKeyLeft = 276;
constexpr int kKeyInsert = 277;
constexpr int kKeyHome = 278;
constexpr int kKeyEnd = 279;
constexpr int kKeyPageUp = 280;
constexpr int kKeyPageDown = 281;
constexpr int kKeyF1 = 282; // up to F15 at 296
constexpr int kKeyNumLock = 300;
constexpr int kKeyCapsLock = 301;
constexpr int kKeyScrollLock = 302;
constexpr int kKeyRightShift = 303;
constexpr int kKeyLeftShift = 304;
constexpr int kKeyRightControl = 305;
constexpr int kKeyLeftControl = 306;
constexpr int kKeyRightAlt = 307;
constexpr int kKeyLeftAlt = 308;
constexpr int kKeyLeftSuper = 311;
constexpr int kKeyRightSuper = 312;
constexpr int kKeyHelp = 315;
constexpr int kKeyPrint = 316;
constexpr int kKeyMenu = 319;
constexpr int kKeys = 323; // every key is below this

} // namespace cirkulon
