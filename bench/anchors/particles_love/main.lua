-- Particles anchor for LÖVE 11.4, beside bench/particles.cpp: one ParticleSystem of N particles
-- (10,000 by default) of a 64 x 64 white disk on the 640 x 360 field, each with a speed of 0.5 to
-- 2 pixels a frame in any direction, a gravity of 0.01 pixels a frame squared, a size of 0.1 to
-- 0.2, colour and alpha over its life and a radial acceleration that turns its path (the nearest
-- this system has to the runner's wiggles). As a burst (the default) the N particles are made at
-- once and outlive the run, so the count stays N; as a stream the system emits N / 100 particles
-- a frame over the field, each living 100 frames, so after the warm-up as many are made as die.
-- Every frame the system is updated by one 60th of a second and drawn.
--
-- Usage:  love <this folder> [N] [WxH] [burst|stream]
-- As the bunnymark anchor: 2 s of warm-up, 5 s measured, one line printed, then it quits; a tiny
-- window (1x1) keeps the update and submission the same while almost nothing is rasterised.

local WARMUP, MEASURE = 2.0, 5.0
local FIELD_W, FIELD_H = 640, 360
local STEP = 1 / 60

local STREAM_LIFE = 100 -- frames
local count, system, mode

local function disk()
    local data = love.image.newImageData(64, 64, "rgba8")
    data:mapPixel(function(x, y)
        local dx, dy = (x + 0.5 - 32) / 32, (y + 0.5 - 32) / 32
        local r = math.sqrt(dx * dx + dy * dy) / 0.95
        local a = math.max(0, math.min(1, (1 - r) * 16))
        return 1, 1, 1, a
    end)
    return love.graphics.newImage(data)
end

function love.load(args)
    count = math.floor(tonumber(args[1] or "10000"))
    mode = args[3] or "burst"
    if args[2] and args[2] ~= "-" then
        local w, h = args[2]:match("^(%d+)x(%d+)$")
        love.window.setMode(tonumber(w), tonumber(h), { vsync = 0, msaa = 0, resizable = false, highdpi = false })
    end
    love.math.setRandomSeed(7)
    system = love.graphics.newParticleSystem(disk(), count)
    if mode == "stream" then
        system:setParticleLifetime(STREAM_LIFE * STEP, STREAM_LIFE * STEP)
        system:setEmissionRate(count / STREAM_LIFE / STEP)
    else
        system:setParticleLifetime(1e9, 1e9)
    end
    system:setEmissionArea("uniform", FIELD_W / 2, FIELD_H / 2)
    system:setPosition(FIELD_W / 2, FIELD_H / 2)
    system:setSpread(2 * math.pi)
    system:setSpeed(0.5 * 60, 2 * 60)
    system:setLinearAcceleration(0, 0.01 * 3600, 0, 0.01 * 3600)
    system:setRadialAcceleration(-10, 10)
    system:setSizes(0.1, 0.2)
    system:setSizeVariation(1)
    system:setColors(1, 0.25, 0.125, 1, 0.125, 0.875, 1, 0.5)
    if mode ~= "stream" then system:emit(count) end
    love.graphics.setBackgroundColor(0, 0, 0)
end

function love.run()
    love.load(love.arg.parseGameArguments(arg), arg)
    local getTime = love.timer.getTime
    local g = love.graphics
    local start = getTime()
    local measuring, mstart, cpu0, frames = false, 0, 0, 0
    local sumUpdate, sumDraw, sumUpdateCpu = 0, 0, 0
    local clock = os.clock
    return function()
        love.event.pump()
        for name, a in love.event.poll() do
            if name == "quit" then return a or 0 end
        end
        local t0, c0 = getTime(), clock()
        system:update(STEP)
        local t1, c1 = getTime(), clock()
        g.origin()
        g.clear(g.getBackgroundColor())
        g.draw(system)
        local t2 = getTime()
        g.present()
        local now = getTime()
        if measuring then
            frames = frames + 1
            sumUpdate = sumUpdate + (t1 - t0)
            sumUpdateCpu = sumUpdateCpu + (c1 - c0)
            sumDraw = sumDraw + (t2 - t1)
            if now - mstart >= MEASURE then
                local cpu = os.clock() - cpu0
                local w, h = g.getDimensions()
                io.write(string.format("mode=%s N=%d particles=%d frames=%d fps=%.1f cpu_ms_per_frame=%.3f " ..
                    "update_ms=%.3f update_cpu_ms=%.3f draw_ms=%.3f window=%dx%d\n", mode, count, system:getCount(), frames,
                    frames / (now - mstart), cpu / frames * 1000, sumUpdate / frames * 1000, sumUpdateCpu / frames * 1000,
                    sumDraw / frames * 1000, w, h))
                io.flush()
                love.event.quit(0)
                return 0
            end
        elseif now - start >= WARMUP then
            measuring, mstart, cpu0 = true, now, os.clock()
        end
    end
end
