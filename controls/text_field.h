// TEXTFIELD: a one-line text control.
#pragma once

void TextField_Register();
