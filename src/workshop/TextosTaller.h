#pragma once
// Words the workshop windows share.

// What a window says when the database refused to save: nothing of it was kept.
inline constexpr const char16_t* kTextoNoGuardado = u"No se ha podido guardar. Inténtelo de nuevo.";
