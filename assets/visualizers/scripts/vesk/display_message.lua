-- Shows a text from the remote controller in the middle of the view, on a dark band, for ten seconds.
-- The plug-in hands the text to execute as a string; it is shown as it is and never run.
function execute(text)
  local manager = quorvis_vesk_plugin_module.TextMessageManager.instance()
  manager:centerText()
  manager:setTextFontSize(24)
  manager:setTextColor(1, 1, 1)
  manager:setBackgroundColor(0, 0, 0, 0.6)
  manager:setText(text, true, 10)
end
