// The editor's default main dock layout: its panels in their first places.
// A header of its own so that tools showing the arrangement share the text.
#pragma once

inline constexpr char TavikPlugin_DefaultLayout[] =
    "<HORIZONTAL x=\"3\" y=\"3\" width=\"1432\" height=\"805\"><VERTICAL x=\"3\" y=\"3\" width=\"292\" "
    "height=\"805\"><GROUP x=\"3\" y=\"3\" width=\"292\" height=\"479\"><WINDOW class=\"DOCK\" text=\"CREATION\" "
    "id=\"1683972978\" flags=\"1\" visible=\"1\" group=\"0\"/></GROUP><GROUP x=\"3\" y=\"488\" width=\"292\" "
    "height=\"320\"><WINDOW class=\"DOCK\" text=\"OBJECT\" id=\"1683976034\" flags=\"1\" visible=\"1\" "
    "group=\"0\"/><WINDOW class=\"DOCK\" text=\"MAPPING\" id=\"1683975521\" flags=\"1\" visible=\"0\" "
    "group=\"0\"/></GROUP></VERTICAL><VERTICAL x=\"301\" y=\"3\" width=\"884\" height=\"805\"><GROUP x=\"301\" "
    "y=\"3\" width=\"884\" height=\"535\"><WINDOW class=\"FRAME\" text=\"TAVIK\" flags=\"1\" visible=\"1\" "
    "group=\"0\"/></GROUP><GROUP x=\"301\" y=\"544\" width=\"884\" height=\"264\"><WINDOW class=\"FRAME\" "
    "text=\"SCRIPT\" flags=\"1\" visible=\"1\" group=\"1702391922\"/></GROUP></VERTICAL><GROUP x=\"1191\" "
    "y=\"3\" width=\"244\" height=\"805\"><WINDOW class=\"FRAME\" text=\"PROJECT\" flags=\"1\" visible=\"1\" "
    "group=\"0\"/></GROUP></HORIZONTAL>";
