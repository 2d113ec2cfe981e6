// EDIT: an edit field.
#pragma once

void Edit_Register();
