#pragma once
// Translates a form in place from the host's LANGUAGE table: the window title
// as the form's caption, then every named component whose class the
// translator knows, in creation order.
#include <string_view>

class QWidget;

void TranslateForm(std::string_view language, QWidget *form, std::string_view directory);
