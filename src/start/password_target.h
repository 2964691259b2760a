// 加密/解密 of the start window, up to the password window: the file to
// protect or free.
#pragma once

namespace qv {

// Asks for the file, finds out whether it has a password (HasPassword) and
// sets PasswordTarget. True when the password window should come next;
// false when the user cancelled, or the file does not exist or is not a grade
// database (after saying so).
bool choosePasswordTarget();

}  // namespace qv
