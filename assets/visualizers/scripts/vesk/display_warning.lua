-- Shows a warning in the middle of the view, in yellow on a dark red band, for thirty seconds.
function execute(text)
  local manager = quorvis_vesk_plugin_module.TextMessageManager.instance()
  manager:centerText()
  manager:setTextFontSize(24)
  manager:setTextColor(1, 1, 0)
  manager:setBackgroundColor(0.4, 0, 0, 0.8)
  manager:setText(text, true, 30)
end
