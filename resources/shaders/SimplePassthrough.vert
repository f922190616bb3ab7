#version 450 core
// Full-screen passes: the screen quad is already in clip space.
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aTexCoords;

out vec2 vTexCoords;

void main()
{
    vTexCoords = aTexCoords;
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
