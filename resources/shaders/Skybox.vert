#version 450 core
layout(location = 0) in vec3 aPosition;

uniform mat4 uView; // without its translation: the sky never comes nearer
uniform mat4 uProjection;

out vec3 vDirection;

void main()
{
    vDirection = aPosition;
    vec4 clip = uProjection * uView * vec4(aPosition, 1.0);
    // At the far plane: drawn only where the scene left the cleared depth.
    gl_Position = clip.xyww;
}
