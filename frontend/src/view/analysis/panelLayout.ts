// The analysis panel's header (modes, tools, legend) above its drawing; the axis in the gutter
// beside the panel starts below it.
export const PANEL_HEADER_HEIGHT = 30;
