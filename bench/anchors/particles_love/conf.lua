-- LÖVE 11.4 configuration for the particles anchor.
function love.conf(t)
    t.identity = "love-particles"
    t.version = "11.4"
    t.console = false
    t.window.title = "particles"
    t.window.width = 640
    t.window.height = 360
    t.window.vsync = 0
    t.window.msaa = 0
    t.window.resizable = false
    t.window.highdpi = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
    t.modules.touch = false
end
