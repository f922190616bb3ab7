#version 450 core
layout(location = 0) in vec3 aPosition;

uniform mat4 uTransform; // projection x view

void main()
{
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
